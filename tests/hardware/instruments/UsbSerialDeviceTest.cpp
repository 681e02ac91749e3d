// The IR-365 RF thermometer, the H-TRONIC Bluetooth modules and the ELV SLA1 against a scripted
// pty device; the ELV UDA 7 on the fake FTDI library.
#include "hardware/instruments/InstrumentTestSupport.h"

#include "fakes/FakeFtdi.h"
#include "hardware/instruments/ElvSla1.h"
#include "hardware/instruments/ElvUda7.h"
#include "hardware/instruments/HtronicBluetooth.h"
#include "hardware/instruments/Ir365.h"

#include <algorithm>

namespace {

using UsbSerialDeviceTest = InstrumentFixture;

} // namespace

TEST_F(UsbSerialDeviceTest, Ir365FramesSplitOverReads)
{
    TIR365RF device;
    Start(device);
    EXPECT_EQ(instrument.Frames.back().Baud, 2400);
    // 14 bytes whose low nibbles are the frame; the last has its top bits set.
    const std::vector<uint8_t> frame{0x30, 0x33, 0x30, 0x30, 0x31, 0x32, 0x30,
                                     0x30, 0x30, 0x35, 0x30, 0x30, 0x30, 0xE0};
    instrument.Send({frame.begin(), frame.begin() + 5});
    device.MachEsJetzt();
    instrument.Send({frame.begin() + 5, frame.end()});
    device.MachEsJetzt();
    EXPECT_DOUBLE_EQ(double(device.GetInputValue(0)), -1.8);
    EXPECT_EQ(device.GetInputValue(1), 5.0L);
    EXPECT_EQ(device.GetInputValue(2), 3.0L);
    // A frame of 15 nibbles is dropped; garbage never ends a frame and is dropped too.
    std::vector<uint8_t> longer{0x31};
    longer.insert(longer.end(), frame.begin(), frame.end());
    longer[6] = 0x39;
    instrument.Send(longer);
    instrument.Send(std::vector<uint8_t>(300, 0x11));
    device.MachEsJetzt();
    device.MachEsJetzt();
    device.MachEsJetzt();
    EXPECT_DOUBLE_EQ(double(device.GetInputValue(0)), -1.8);
}

TEST_F(UsbSerialDeviceTest, HtronicModuleSendsOutputsThenReadsInputs)
{
    THTronic_BT_Modul device;
    device.SetValue(0, 5.0L); // DO0
    device.SetValue(2, 5.0L); // DO2
    device.SetInputUsed(0, true); // wired: a start leaves it alone
    Start(device);
    EXPECT_EQ(device.GetCate().ReadTimeout, 3000);
    Steps(device, 1);
    EXPECT_EQ(Written(), TextOf({0x63, 0x31, 0x39, 0x05, 0xFA}));
    Steps(device, 1);
    EXPECT_EQ(Written(), ""); // waiting for the acknowledgement
    // The port's own wait does not hide the framework's count of ports inside Wait.
    auto& outputs = static_cast<THTronic_BT_ModulDOutPort&>(*device.Ports[1]);
    EXPECT_TRUE(outputs.AwaitsAnswer());
    EXPECT_EQ(outputs.Waiting(), 0);
    instrument.Send(Bytes("ACK"));
    Steps(device, 1);
    instrument.Send(Bytes("ACK"));
    Steps(device, 1);
    EXPECT_EQ(Written(), "c09");
    std::vector<uint8_t> answer(17, 0);
    answer[0] = 0x0F;
    answer[1] = 0xFF;
    answer[3] = 0x64;
    instrument.Send(answer);
    Steps(device, 1);
    EXPECT_NEAR(double(device.GetInputValue(0)), 4.095, 1e-12);
    EXPECT_NEAR(double(device.GetInputValue(1)), 0.1, 1e-12);
    Steps(device, 1);
    EXPECT_EQ(Written(), "c09"); // unchanged outputs send nothing

    // No answer for 5 s: the port is closed and opened again after a pause, and the outputs go
    // out again; the pins keep their values meanwhile.
    const size_t opened = instrument.Frames.size();
    Steps(device, 1, 5001);
    Steps(device, 1);
    EXPECT_FALSE(device.GetCate().Connected());
    Steps(device, 1, 50);
    EXPECT_FALSE(device.GetCate().Connected());
    Steps(device, 1, 50);
    EXPECT_TRUE(device.GetCate().Connected());
    EXPECT_GT(instrument.Frames.size(), opened);
    Steps(device, 1);
    EXPECT_EQ(Written(), TextOf({0x63, 0x31, 0x39, 0x05, 0xFA}));
    EXPECT_NEAR(double(device.GetInputValue(0)), 4.095, 1e-12);
    device.SimStop();
}

TEST_F(UsbSerialDeviceTest, HtronicVariants)
{
    THTronic_HB627 analogOnly;
    EXPECT_EQ(analogOnly.Ports.size(), 1u);
    EXPECT_EQ(analogOnly.OutputCount, 0);

    THTronic_HB628 device;
    device.Watchdog = true;
    Start(device);
    EXPECT_EQ(Written(), "c101");
    Steps(device, 1);
    EXPECT_EQ(Written(), ""); // its acknowledgement first
    instrument.Send(Bytes("123456"));
    Steps(device, 1);
    EXPECT_EQ(Written(), "c09");
    instrument.Send(std::vector<uint8_t>(17, 0));
    Steps(device, 2); // the answer, then the outputs' first byte
    EXPECT_EQ(Written(), TextOf({0x63, 0x31, 0x39, 0x00, 0xFF}));
    device.SimStop();
}

TEST_F(UsbSerialDeviceTest, Sla1ReadsEscapedFrames)
{
    TELV_SLA1 device;
    Start(device);
    EXPECT_EQ(instrument.Frames.back().Baud, 9600);
    EXPECT_EQ(instrument.ModemCalls.front(), "SETDTR"); // the meter line handling
    instrument.Send({2, 1, 0, 0, 0x10, 0x10, 0x27});
    device.MachEsJetzt();
    instrument.Send({0, 0, 3});
    device.MachEsJetzt();
    EXPECT_DOUBLE_EQ(double(device.GetInputValue(1)), 100.0);
}

namespace {

class Uda7Test : public SerialFixture {
protected:
    void SetUp() override
    {
        SerialFixture::SetUp();
        UseLibraryFile(QStringLiteral("FTD2XX.dll"), ftdi.File);
    }
    void TearDown() override
    {
        Ftd2xx().Free();
        SerialFixture::TearDown();
    }
    // The writes since the last look.
    std::vector<std::string> Writes()
    {
        std::vector<std::string> all = ftdi.Calls();
        std::vector<std::string> writes;
        for (size_t i = m_seen; i < all.size(); ++i)
            if (all[i].rfind("FT_Write", 0) == 0)
                writes.push_back(all[i]);
        m_seen = all.size();
        return writes;
    }
    TFakeFtdi ftdi;

private:
    size_t m_seen = 0;
};

} // namespace

TEST_F(Uda7Test, SendsEachChangedChannelInItsTurn)
{
    ftdi.AddDevice("FT232R USB UART");
    ftdi.AddDevice("ELV USB-DA-Wandler");
    TUDA7 device;
    device.getKonfigData();
    device.DlgAddress = 1;
    device.ApplySettings();
    device.SetValue(3, 1.0L); // DA3
    device.SimStart();
    const std::vector<std::string> calls = ftdi.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "FT_Open 1"), calls.end());
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"FT_SetBaudRate 19200", "FT_SetDataCharacteristics 8 0 2"}));
    Writes();
    for (int i = 0; i < 8; ++i)
        device.MachEsJetzt();
    const std::vector<std::string> first = Writes();
    ASSERT_EQ(first.size(), 8u); // every channel once
    EXPECT_EQ(first[0], "FT_Write 02 31 00 03");
    EXPECT_EQ(first[3], "FT_Write 02 34 64 03");
    for (int i = 0; i < 8; ++i)
        device.MachEsJetzt();
    EXPECT_TRUE(Writes().empty());
    device.SetValue(3, 0.02L);
    device.SetValue(5, 3.1L);
    for (int i = 0; i < 8; ++i)
        device.MachEsJetzt();
    EXPECT_EQ(Writes(), (std::vector<std::string>{"FT_Write 02 34 05 12 03", "FT_Write 02 36 FF 03"}));
    device.SimStop();
    EXPECT_EQ(ftdi.Calls().back(), "FT_Close");
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(Uda7Test, MissingBoardIsToldAndSendsNothing)
{
    TUDA7 device;
    device.BaseAddress = 2;
    device.SimStart();
    for (int i = 0; i < 8; ++i)
        device.MachEsJetzt();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(messages.Requests().size(), 1u);
    device.SimStop();
}
