// HYGROSENS' USB cards through fake USB8IO, USB32IO and USB8IOADD libraries: the card search
// by identification word, the exchanges and their 100-ms gate, the IN32-OUT32's alternating
// ports, the OUT8-IN8-AD4-DA's converter modes, and a missing library or card.
#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/framework/device/BtHardware.h"
#include "hardware/hygrosens/UsbCardLibraries.h"
#include "hardware/hygrosens/UsbCards.h"
#include "platform/IniFile.h"
#include "platform/ModalDialogs.h"
#include "ui/SettingsDialog.h"
#include "widgets/SpinEdit.h"

#include <QComboBox>
#include <QSpinBox>

namespace {

using Calls = std::vector<std::string>;

// The fixture places fake vendor libraries under the cards and steps the cards against the fake
// clock. The cards reach their libraries through the shared Usb8Io, Usb32Io and Usb8IoAdd objects
// rather than owning them, so the fixture has to release these at the end of a test.
class UsbCardTest : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        // The lambda captures nothing, so it can run after the test's own card and fake library
        // are gone.
        Releases.push_back([] {
            Usb8Io().Free();
            Usb32Io().Free();
            Usb8IoAdd().Free();
        });
    }
    // Places card number `card` and runs the card's preparation and start.
    static void Start(THygrosensUsbCard& device, int32_t card)
    {
        // The number goes in where the settings dialog would leave it, and ApplySettings takes it
        // over. It must be set first, because the search that fills DeviceIndex during the start
        // looks for this number.
        device.DlgAddress = card;
        device.ApplySettings();
        device.SimPrepare();
        device.SimStart();
    }
    // n steps, ms apart on the clock.
    void Steps(TIOInterface& device, int n, uint32_t ms)
    {
        // The step runs before the clock moves, so the first of n steps runs at the present time
        // and the last at (n - 1) * ms. On return the clock already stands ms after the last step.
        for (int i = 0; i < n; ++i) {
            device.MachEsJetzt();
            fake.clock.AdvanceMs(ms);
        }
    }
};

} // namespace

TEST_F(UsbCardTest, RelayCardIsFoundByItsNumberAndExchangesEveryHundredMilliseconds)
{
    TFakeVendorLibrary lib(FAKE_USB8IO_LIBRARY);
    UseLibraryFile(QStringLiteral("USB8IO.DLL"), lib.File);
    // The identification word is a base for the kind of card plus the card number: 256 here, 512
    // for the IN32-OUT32 and 1024 for the OUT8-IN8-AD4-DA. 256 + 5 is thus the right kind of card
    // with the wrong number.
    lib.Set("id0", 256 + 5); // another card at device 0
    lib.Set("id1", 256 + 3);
    lib.Set("input", 0x81);
    THT_USB_REL card;
    EXPECT_EQ(card.OutputCount, 8);
    EXPECT_EQ(card.GetInputLabel(0), QStringLiteral("DI0"));
    // With the clock moved on before the start, the very first step already exchanges.
    fake.clock.AdvanceMs(5000);
    Start(card, 3);
    EXPECT_EQ(card.DeviceIndex, 1);
    // The search opens, checks and closes each device in turn and ends at the first match, so
    // device 2 is not opened. The card found is then opened a second time for the run and enabled.
    EXPECT_EQ(lib.Calls(), (Calls{"OpenDevice 0 EZUSB 0 0", "GetDeviceError 0", "CloseDevice 0",
                                  "OpenDevice 1 EZUSB 0 0", "GetDeviceError 1", "CloseDevice 1",
                                  "OpenDevice 1 EZUSB 0 0", "SetDeviceEnabled 1 1"}));
    lib.ClearCalls();

    // Outputs 0 and 7 make the byte 1 + 128 = 129. One PB_ReadByte call carries this byte out and
    // brings the input byte back.
    card.SetValue(0, 5.0L);
    card.SetValue(7, 5.0L);
    Steps(card, 1, 10);
    EXPECT_EQ(lib.Calls(), Calls{"PB_ReadByte 1 129"});
    EXPECT_EQ(card.GetInputValue(0), 5.0L);
    EXPECT_EQ(card.GetInputValue(7), 5.0L);
    // The inputs change only with the next exchange, more than 100 ms after this one.
    lib.Set("input", 0x02);
    card.SetValue(0, 0.0L);
    // The exchange was at t, and these ten steps run at t + 10 to t + 100. Exactly 100 ms is not
    // enough, so the next step at t + 110 is the first to exchange again.
    Steps(card, 10, 10);
    EXPECT_EQ(lib.Calls().size(), 1u);
    EXPECT_EQ(card.GetInputValue(0), 5.0L);
    Steps(card, 1, 10);
    EXPECT_EQ(lib.Calls().back(), "PB_ReadByte 1 128");
    EXPECT_EQ(card.GetInputValue(0), 0.0L);
    EXPECT_EQ(card.GetInputValue(1), 5.0L);
    lib.ClearCalls();
    card.SimStop();
    // Stopping closes the device and sends no last output byte.
    EXPECT_EQ(lib.Calls(), Calls{"CloseDevice 1"});
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(UsbCardTest, In32Out32ServesItsPortsInTurn)
{
    TFakeVendorLibrary lib(FAKE_USB32IO_LIBRARY);
    UseLibraryFile(QStringLiteral("USB32IO.DLL"), lib.File);
    lib.Set("id0", 512 + 7);
    lib.Set("in0", 0x01);
    // Bit 7 of the fourth input byte is input 3 * 8 + 7 = 31.
    lib.Set("in3", 0x80);
    THT_USB_32In32Out card;
    EXPECT_EQ(card.OutputCount, 32);
    Start(card, 7);
    ASSERT_EQ(card.DeviceIndex, 0);
    lib.ClearCalls();
    card.SetValue(0, 5.0L);  // DO1
    card.SetValue(9, 5.0L);  // DO10
    card.SetValue(31, 5.0L); // DO32
    // Nothing in the first 100 ms of the run; then each port in its own step.
    Steps(card, 10, 10);
    EXPECT_TRUE(lib.Calls().empty());
    Steps(card, 4, 10);
    // Outputs 0, 9 and 31 fall into bytes 0, 1 and 3 as 1, 2 and 128; two zero bytes fill the
    // block of six. The four steps at 100 to 130 ms hold just one read and one write.
    EXPECT_EQ(lib.Calls(), (Calls{"PB_ReadBlockInc 0 0 4",
                                  "PB_WriteBlockInc 0 0 6: 1 2 0 128 0 0"}));
    EXPECT_EQ(card.GetInputValue(0), 5.0L);
    EXPECT_EQ(card.GetInputValue(31), 5.0L);
    EXPECT_EQ(card.GetInputValue(1), 0.0L);
    // A slow step rate: each port in every second step.
    Steps(card, 1, 150);
    lib.ClearCalls();
    // Four steps give four calls: a step serves one port only, even when enough time has passed
    // for both.
    Steps(card, 4, 150);
    EXPECT_EQ(lib.Calls().size(), 4u);
    card.SimStop();
}

TEST_F(UsbCardTest, ConverterModesAndTheAnalogueOutput)
{
    TFakeVendorLibrary lib(FAKE_USB8IOADD_LIBRARY);
    UseLibraryFile(QStringLiteral("USB8IOADD.DLL"), lib.File);
    lib.Set("id2", 1024 + 0);
    lib.Set("ad0", 99); // the previous conversion: dropped
    lib.Set("ad1", 200);
    lib.Set("ad2", 17);
    lib.Set("ad3", 0x80);
    THT_USB_8841 card;
    // Eight digital outputs and the analogue one, which has index 8.
    EXPECT_EQ(card.OutputCount, 9);
    struct TCase {
        int32_t mode;
        std::vector<const char*> pins;
    };
    const TCase modes[] = {{0, {"AD0", "AD1", "AD2", "AD3"}},
                           {1, {"AD03", "AD13", "AD23"}},
                           {2, {"AD0", "AD1", "AD23"}},
                           {3, {"AD01", "AD23"}}};
    for (const TCase& m : modes) {
        // The same card goes through all modes, so ApplySettings has to replace the pins of the
        // mode before, not add to them.
        card.ModeChoice = m.mode;
        card.ApplySettings();
        // An ASSERT, because the loop below indexes the card's pins by the length of the expected
        // list.
        ASSERT_EQ(card.AnalogIn().Pins.size(), m.pins.size()) << m.mode;
        for (size_t i = 0; i < m.pins.size(); ++i)
            EXPECT_EQ(card.AnalogIn().Pins[i]->PinName, QLatin1String(m.pins[i])) << m.mode;
    }
    // "2 SE / 1 DIFF": the single-ended pins read their bytes, the pair in two's complement.
    card.ModeChoice = 2;
    Start(card, 0);
    ASSERT_EQ(card.DeviceIndex, 2);
    lib.ClearCalls();
    card.SetValue(8, 2.5L); // DA
    Steps(card, 1, 10);
    const Calls calls = lib.Calls();
    // Searched for rather than compared as a whole, since the step records the card's other calls
    // too.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "I2C_ReadBlock 2 144 4"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "I2C_WriteBlock 2 144 2: 100 255"),
              calls.end());
    const int ad = 8; // the analogue inputs after the 8 digital ones
    EXPECT_EQ(card.GetInputValue(ad + 0), 200.0L);
    EXPECT_EQ(card.GetInputValue(ad + 1), 17.0L);
    // The first byte read, 99, shows up at no input: ad1 to ad3 feed the three pins. The pair's
    // 0x80 is 128 - 256 = -128.
    EXPECT_EQ(card.GetInputValue(ad + 2), -128.0L);
    // Two's complement across the range; an output above the range is clamped.
    for (const auto& [byte, value] : {std::pair{0, 0.0L}, std::pair{127, 127.0L},
                                      std::pair{255, -1.0L}, std::pair{128, -128.0L}}) {
        lib.Set("ad3", byte);
        card.SetValue(8, 9.0L);
        // Eleven steps carry the clock 110 ms on, so the new byte is read before the check
        // whatever is left of the 100 ms.
        Steps(card, 11, 10);
        EXPECT_EQ(card.GetInputValue(ad + 2), value) << byte;
    }
    // The converter's write is the last call of an exchange. 2.5 already gave the highest byte,
    // 255, and 9.0 gives the same instead of wrapping round.
    EXPECT_EQ(lib.Calls().back(), "I2C_WriteBlock 2 144 2: 100 255");
    card.SimStop();

    THT_USB_8841 loaded;
    LoadRecord(loaded, StoreRecord(card));
    EXPECT_EQ(loaded.AnalogIn().Mode, 2);
    // In mode 2 the third pin is the pair AD23. Its option has to be there after loading as well
    // as the mode number.
    EXPECT_EQ(loaded.AnalogIn().Pins[2]->Option1, 1);
}

TEST_F(UsbCardTest, MissingLibraryOrCardIsToldOnceAndTheCardStaysIdle)
{
    NoLibraries();
    THT_USB_REL card;
    Start(card, 3);
    EXPECT_EQ(card.DeviceIndex, hygrosensusb::kNoCard);
    // Steps 200 ms apart would each be due for an exchange, so a message per attempt would show up
    // in the count.
    Steps(card, 5, 200);
    EXPECT_EQ(messages.Requests().size(), 1u);
    card.SimStop();
    // Takes back NoLibraries; the fake library below could not be loaded otherwise.
    SetLibraryLoader({});

    TFakeVendorLibrary lib(FAKE_USB8IO_LIBRARY);
    UseLibraryFile(QStringLiteral("USB8IO.DLL"), lib.File);
    lib.Set("id4", 256 + 2); // card 2, not card 3
    messages.Clear();
    // The same card object is started again: the failed first run must not keep it from searching
    // anew and giving its message again.
    Start(card, 3);
    EXPECT_EQ(card.DeviceIndex, hygrosensusb::kNoCard);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("#3")));
    lib.ClearCalls();
    Steps(card, 5, 200);
    card.SimStop();
    // Neither an exchange nor a CloseDevice, since no device was left open.
    EXPECT_TRUE(lib.Calls().empty());
    EXPECT_EQ(card.GetInputValue(0), 0.0L);
}

TEST_F(UsbCardTest, CardNumberInDialogAndSettingsFile)
{
    auto component = CreateHardwareComponent(QStringLiteral("THT_USB_8841"));
    auto& card = static_cast<THT_USB_8841&>(*component->Interface);
    TScopedDialogResponder dialogs;
    size_t livePins = 0;
    dialogs.Answer([&](QDialog& d) {
        const auto spins = d.findChildren<TWLXSpinEdit*>();
        const auto combos = d.findChildren<QComboBox*>();
        // ASSERT cannot be used in a lambda that returns a value, hence EXPECT together with the
        // checks for an empty list.
        EXPECT_EQ(spins.size(), 1);
        EXPECT_EQ(combos.size(), 1);
        if (!spins.isEmpty())
            spins[0]->SetValue(17);
        if (!combos.isEmpty())
            combos[0]->setCurrentIndex(3); // "2 DIFFERENTIAL"
        // Read while the dialog is still open: choosing mode 3 changes the card's pins to its two
        // pairs at once, before OK.
        livePins = card.AnalogIn().Pins.size();
        return int(mrOk);
    });
    component->EditProperties();
    EXPECT_EQ(livePins, 2u);
    EXPECT_EQ(card.BaseAddress, 17);
    EXPECT_EQ(card.AnalogIn().Mode, 3);

    TIniFile ini(folder.path() + QStringLiteral("/hw.ini"));
    card.writeToIni(ini, QStringLiteral("1.HSADDA-1"));
    // The settings file holds the number as four hexadecimal digits: 17 is 0x11. Reading must
    // convert it back the same way, or the other card would get 11.
    EXPECT_EQ(ini.ReadString(QStringLiteral("1.HSADDA-1"), QStringLiteral("Device"), {}),
              QStringLiteral("0011"));
    THT_USB_8841 other;
    other.readFromIni(ini, QStringLiteral("1.HSADDA-1"));
    EXPECT_EQ(other.BaseAddress, 17);
}
