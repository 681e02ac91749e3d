// The USB module-bus devices on fake transports: the SERAI 8/12 USB's firmware download
// (processor held, image, released) and memory exchanges through the EZ-USB requests, and the
// CompuLAB USB's multiplexer sequences.
#include "hardware/HardwareTestSupport.h"

#include "hardware/modules/UsbModuleBus.h"
#include "platform/CompuLabUsb.h"
#include "platform/MessageBox.h"
#include "platform/UsbControl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <map>
#include <string>

namespace {

// An EZ-USB controller: its memory, and every request as "OUT 7f92 1" or "IN 0200 16".
struct TFakeEzUsb {
    // Reading an address that was never written creates it as 0, so port registers that a test
    // leaves alone read as low.
    std::map<uint16_t, uint8_t> Memory;
    std::vector<std::string> Calls;
    std::vector<int> Opened; // device numbers
    bool Gone = false;
};

// Holds only a reference to the fixture's chip, so memory and log carry on when a run ends and the
// next one opens a new device object.
class TFakeEzUsbDevice : public IUsbControlDevice {
public:
    explicit TFakeEzUsbDevice(TFakeEzUsb& chip) : m_chip(chip) {}
    int32_t VendorOut(uint8_t request, uint16_t value, uint16_t, const uint8_t* data,
                      uint16_t length) override
    {
        // 0xA0 is the EZ-USB request that reads and writes the chip's memory. Any other request
        // fails, as does every request once Gone is set, and a failed one is neither logged nor
        // stored.
        if (m_chip.Gone || request != 0xA0)
            return -1;
        // The last number is the value for a one-byte write and the length otherwise: "OUT 7f92 1"
        // writes the value 1, while "OUT 0000 64" writes 64 bytes.
        m_chip.Calls.push_back(Line("OUT", value, length == 1 ? data[0] : length));
        for (uint16_t i = 0; i < length; ++i)
            m_chip.Memory[uint16_t(value + i)] = data[i];
        return length;
    }
    int32_t VendorIn(uint8_t request, uint16_t value, uint16_t, uint8_t* data,
                     uint16_t length) override
    {
        if (m_chip.Gone || request != 0xA0)
            return -1;
        m_chip.Calls.push_back(Line("IN", value, length));
        // The cast wraps the address, so a transfer that passes 0xFFFF goes on at 0x0000.
        for (uint16_t i = 0; i < length; ++i)
            data[i] = m_chip.Memory[uint16_t(value + i)];
        return length;
    }

private:
    static std::string Line(const char* what, uint16_t address, int n)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%s %04x %d", what, address, n);
        return text;
    }
    TFakeEzUsb& m_chip;
};

struct TFakeCompuLab {
    std::vector<int> Mux;
    // Set by the test beforehand and returned unchanged by every exchange.
    std::array<uint8_t, 8> Answer{};
    std::vector<int> Outputs;
};

class TFakeCompuLabUsb : public ICompuLabUsb {
public:
    explicit TFakeCompuLabUsb(TFakeCompuLab& box) : m_box(box) {}
    void WriteRegister(uint8_t reg, uint8_t value) override
    {
        // Only register 0x34 is recorded; writes to other registers are dropped and can't disturb
        // the sequences compared in the test.
        if (reg == 0x34)
            m_box.Mux.push_back(value);
    }
    std::array<uint8_t, 8> Exchange(uint8_t outputs) override
    {
        m_box.Outputs.push_back(outputs);
        return m_box.Answer;
    }

private:
    TFakeCompuLab& m_box;
};

class UsbModuleTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        HardwareFixture::SetUp();
        Ctx().ProgramFolder = folder.path() + QLatin1Char('/');
        // Opening a file for writing does not create its folder, so this one must exist before
        // WriteFirmware runs.
        QDir().mkpath(folder.path() + QStringLiteral("/Settings"));
        // Accepts number 2 alone, which a device with BaseAddress 3 asks for. The reason pointer
        // may be null, hence the check before it is filled.
        SetUsbControlOpener([this](uint16_t vendor, uint16_t product, int number, QString* reason) {
            std::unique_ptr<IUsbControlDevice> device;
            if (vendor == 0x0547 && product == 0x2131 && number == 2) {
                chip.Opened.push_back(number);
                device = std::make_unique<TFakeEzUsbDevice>(chip);
            } else if (reason) {
                *reason = QStringLiteral("no such device");
            }
            return device;
        });
        // Number 0 belongs to BaseAddress 1; BaseAddress 2 gets a null pointer and serves as the
        // missing device.
        SetCompuLabUsbOpener([this](int number) -> std::unique_ptr<ICompuLabUsb> {
            if (number != 0)
                return nullptr;
            return std::make_unique<TFakeCompuLabUsb>(box);
        });
    }
    void TearDown() override
    {
        // Both openers captured this fixture, so they are removed before it is destroyed.
        SetUsbControlOpener(nullptr);
        SetCompuLabUsbOpener(nullptr);
        HardwareFixture::TearDown();
    }
    void WriteFirmware(const char* name, const QByteArray& text)
    {
        QFile file(folder.path() + QStringLiteral("/Settings/") + QLatin1String(name));
        // A failed assertion leaves only this helper; the calling test goes on. The file is
        // flushed and closed when it goes out of scope, before the device reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Steps the device n times, a millisecond apart; its waits move the clock.
    void Run(TIOInterface& device, int n)
    {
        std::vector<TIOPort*> ports;
        for (auto& port : device.Ports)
            ports.push_back(port.get());
        AdvanceClockInWaits(device, fake.clock, ports);
        for (int i = 0; i < n; ++i) {
            // The clock moves before each step, so every step falls on a new tick and may exchange
            // data.
            fake.clock.AdvanceMs(1);
            device.MachEsJetzt();
        }
    }

    QTemporaryDir folder;
    TScopedMessageResponder messages;
    TFakeEzUsb chip;
    TFakeCompuLab box;
};

// 0x50 bytes from 0x0000 in records of 0x28, then the end record.
QByteArray Firmware()
{
    QByteArray text;
    for (int record = 0; record < 2; ++record) {
        const int address = record * 0x28;
        // The record sum starts with length and address; the type is 0 and both addresses fit in
        // one byte, so nothing else enters it.
        uint8_t sum = uint8_t(0x28 + address);
        QByteArray line = ":28" + QByteArray::number(address, 16).rightJustified(4, '0').toUpper() + "00";
        for (int i = 0; i < 0x28; ++i) {
            // Each byte equals its own address, so one look at the memory shows whether the image
            // landed in the right place.
            const uint8_t b = uint8_t(address + i);
            sum = uint8_t(sum + b);
            line += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        }
        // The checksum is the two's complement of the sum. For the first record 0x28 plus the
        // bytes 0 to 0x27 gives 0x334, so the low byte 0x34 needs 0xCC.
        line += QByteArray::number(uint8_t(-sum), 16).rightJustified(2, '0').toUpper();
        text += line + "\r\n";
    }
    return text + ":00000001FF\r\n";
}

} // namespace

TEST_F(UsbModuleTest, Serai812UsbHoldsDownloadsReleasesAndReadsItsResults)
{
    WriteFirmware("SERAI812USB_IN.HEX", Firmware());
    chip.Memory[0x200] = 0x2A;
    chip.Memory[0x201] = 0x05;
    chip.Memory[0x7F99] = 0x30; // PA4, PA5
    chip.Memory[0x7F9A] = 0xA0; // PB5, PB7
    chip.Memory[0x7F9B] = 0x81; // PC0, PC7

    TSerai812_USB serai;
    serai.BaseAddress = 3;
    serai.SimStart();
    EXPECT_EQ(chip.Opened, std::vector<int>{2});
    // The processor is held first and released last, so it never runs a half-written image. The
    // two adjoining 40-byte records are joined and sent as 64 + 16 bytes.
    const std::vector<std::string> start{"OUT 7f92 1", "OUT 0000 64", "OUT 0040 16", "OUT 7f92 0"};
    EXPECT_EQ(chip.Calls, start);
    EXPECT_EQ(chip.Memory[0x4F], 0x4F);
    Run(serai, 1);
    EXPECT_NEAR(double(serai.GetInputValue(0)), 0.677, 1e-9); // raw 16 × 0x2A + 5
    // Inputs 8 and 9 are PA4 and PA5, 10 to 12 are PB5 to PB7 and 13 to 20 are PC0 to PC7. 0xA0
    // has bit 6 clear, so PB6 reads 0 V.
    EXPECT_EQ(serai.GetInputValue(8), 5.0L);  // PA4
    EXPECT_EQ(serai.GetInputValue(10), 5.0L); // PB5
    EXPECT_EQ(serai.GetInputValue(11), 0.0L); // PB6
    EXPECT_EQ(serai.GetInputValue(13), 5.0L); // PC0
    EXPECT_EQ(serai.GetInputValue(20), 5.0L); // PC7
    serai.MachEsJetzt(); // the same tick: no exchange
    // One exchange costs two requests; the repeated call within the tick adds none.
    EXPECT_EQ(chip.Calls.size(), start.size() + 2);
    serai.SimStop();
    EXPECT_EQ(chip.Calls.back(), "OUT 7f92 1");
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(UsbModuleTest, Serai812UsbWritesPortCOnlyWhenItChanges)
{
    WriteFirmware("SERAI812USB_OUT.HEX", Firmware());
    TSerai812_USB serai;
    serai.BaseAddress = 3;
    // The mode is set before the start because it decides which firmware file is loaded.
    serai.SetPortCMode(true);
    EXPECT_EQ(serai.OutputCount, 8);
    serai.SimStart();
    // Counts one-byte writes to 0x0210 with the value 0 or 4, the two port states this test can
    // produce.
    const auto writes = [this] {
        return std::count(chip.Calls.begin(), chip.Calls.end(), std::string("OUT 0210 0"))
               + std::count(chip.Calls.begin(), chip.Calls.end(), std::string("OUT 0210 4"));
    };
    Run(serai, 3);
    EXPECT_EQ(writes(), 1); // the first exchange of the run
    serai.SetValue(2, 5.0L); // PC2
    Run(serai, 3);
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(chip.Memory[0x210], 0x04);
    serai.SimStop();
    serai.SimStart();
    Run(serai, 1);
    EXPECT_EQ(writes(), 3); // again at the next run's first exchange
    serai.SimStop();
}

TEST_F(UsbModuleTest, Serai812UsbWithoutUsableFirmwareIsToldOnceAndStaysIdle)
{
    TSerai812_USB serai;
    serai.BaseAddress = 3;
    serai.SimStart();
    Run(serai, 2);
    // One message covers the start and both steps, so the steps do not repeat it.
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("SERAI812USB_IN.HEX")));
    EXPECT_TRUE(chip.Calls.empty());
    serai.SimStop();

    // The bytes add up to 0x4B, which calls for 0xB5 instead of B6. The image is checked before
    // the first request, so the processor is not even held.
    WriteFirmware("SERAI812USB_IN.HEX", ":03000000021234B6\r\n:00000001FF\r\n"); // bad checksum
    serai.SimStart();
    ASSERT_EQ(messages.Requests().size(), 2u);
    EXPECT_TRUE(chip.Calls.empty());
    serai.SimStop();

    // Device number 0 is no device: nothing is opened or told.
    serai.BaseAddress = 0;
    serai.SimStart();
    Run(serai, 2);
    serai.SimStop();
    EXPECT_EQ(messages.Requests().size(), 2u);
}

TEST_F(UsbModuleTest, CompuLabUsbMultiplexerFollowsTheAnalogHalves)
{
    box.Answer = {0, 0x0F, 0xFF, 0, 0x03, 0, 0, 0};
    struct TCase {
        bool low, high;
        // Seven entries at most: one from the start and one for each exchange. With both halves
        // analog the three settings 0x80, 0x00 and 0x40 take turns; with neither, the start value
        // stays.
        std::vector<int> mux; // after the run start and six exchanges
    };
    const TCase cases[] = {
        {false, false, {0x80}},
        {false, true, {0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80}},
        {true, true, {0x80, 0x00, 0x40, 0x80, 0x00, 0x40, 0x80}},
    };
    for (const TCase& c : cases) {
        // The box is shared by all cases, so the sequence of the one before has to go.
        box.Mux.clear();
        TCompulab_USB clab;
        clab.BaseAddress = 1;
        clab.AnalogLow = c.low;
        clab.AnalogHigh = c.high;
        clab.SimStart();
        Run(clab, 6);
        EXPECT_EQ(box.Mux, c.mux) << c.low << c.high;
        EXPECT_EQ(clab.GetInputValue(8), 5.0L); // "A": V0 = 1023
        clab.SimStop();
    }
    // With the high half analog, DI4..DI7 show voltages and DI0..DI3 the bits of A1.
    TCompulab_USB clab;
    clab.BaseAddress = 1;
    clab.AnalogHigh = true;
    clab.SetValue(1, 5.0L); // DO1
    clab.SimStart();
    Run(clab, 2);
    // DO1 is bit 1 of the output byte, hence 0x02.
    EXPECT_EQ(box.Outputs.back(), 0x02);
    EXPECT_EQ(clab.GetInputValue(0), 5.0L);
    EXPECT_EQ(clab.GetInputValue(3), 5.0L);
    EXPECT_EQ(clab.GetInputValue(4), 5.0L); // V0 through the multiplexer
    EXPECT_EQ(clab.GetInputValue(5), 0.0L);
    clab.SimStop();
    EXPECT_TRUE(messages.Requests().empty());

    TCompulab_USB missing;
    missing.BaseAddress = 2;
    missing.SimStart();
    Run(missing, 2);
    missing.SimStop();
    // The refused opening is told once, at the start or in a step, and not again.
    EXPECT_EQ(messages.Requests().size(), 1u);
}
