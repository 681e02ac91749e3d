// The Meilhaus IDS device through the fake driver system: the subdevice's configuration by type,
// the channels exchanged in one call on PCI and one call per channel on USB, the counter's reset
// and load edges, the dialog's rows for the subdevice chosen, the stored record, "NONE" and a
// missing library.
#include "hardware/meilhaus/MeilhausTestSupport.h"

#include "hardware/framework/device/BtHardware.h"
#include "hardware/meilhaus/MeIds.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>

using Log = std::vector<std::string>;

namespace {

// Builds the log line expected for one configuration call. Device 0, subdevice 1 and the two
// closing zeros are fixed, so it fits only the subdevice that the fixture's Subdevice() sets up.
std::string Config(int32_t channel, int32_t config, int32_t reference, int32_t triggerChannel,
                   int32_t triggerType)
{
    return "meIOSingleConfig 0 1 " + std::to_string(channel) + " " + std::to_string(config) + " "
           + std::to_string(reference) + " " + std::to_string(triggerChannel) + " "
           + std::to_string(triggerType) + " 0 0";
}

// Sets up the fake driver and the device under test separately. Subdevice() says what the driver
// reports and Choose() builds the matching pins, so a test must give both the same type and
// channel count.
class MeIdsTest : public MeilhausFixture {
protected:
    // Subdevice 1 of device 0 as the given type with `channels` channels and caps.
    void Subdevice(int32_t type, int32_t channels, int32_t caps = 0, int32_t subtype = 0)
    {
        // Two subdevices are reported but only number 1 gets a type, so number 0 stands for an
        // unknown one.
        lib->Set("ids.subdevices", 2);
        lib->Set("ids.type.1", type);
        lib->Set("ids.channels.1", channels);
        lib->Set("ids.caps.1", caps);
        lib->Set("ids.subtype.1", subtype);
    }
    // The device with subdevice 1 of device 0 chosen, its pins as the dialog builds them.
    static void Choose(TIDSInterface& ids, int32_t type, int32_t channels)
    {
        // The device index is shifted by one because 0 means "NONE": index 1 is device 0. The
        // subdevice index is not shifted.
        ids.DeviceIndex = 1;
        ids.SubdeviceIndex = 1;
        ids.Port().BuildPins(type, channels);
        ids.BuildPinList();
    }
    // The labels of the dialog's rows that are not hidden.
    static QStringList ShownRows(QDialog& dialog)
    {
        QStringList shown;
        // QLabel is a QFrame too, so the cast picks out the real rows. isHidden() asks whether a
        // row itself was hidden and, unlike isVisible(), does not depend on the dialog being on
        // screen.
        for (QFrame* frame : dialog.findChildren<QFrame*>())
            if (auto* row = dynamic_cast<TPropEditor*>(frame); row && !row->isHidden())
                shown << row->NameLabel->text();
        return shown;
    }
};

} // namespace

TEST_F(MeIdsTest, EachSubdeviceTypeIsConfiguredChannelByChannel)
{
    using namespace MeIds;
    // One subdevice and the configuration calls its run start must make. The setUp function runs
    // after the pins are built, since it changes them. For digital I/O the list stays empty and
    // the loop below works out the calls.
    struct Case {
        const char* what;
        int32_t type, channels, caps, subtype;
        std::function<void(TIDSInterface&)> setUp;
        Log calls;
    };
    const Case cases[] = {
        {"analog out", kTypeAnalogOut, 2, 0, 0,
         [](TIDSInterface& ids) { ids.Port().Pins[1]->Params[0] = 2; },
         {Config(0, 0, kRefAnalogOut, kTriggerChannel, kTriggerSoftware),
          Config(1, 2, kRefAnalogOut, kTriggerChannel, kTriggerSoftware)}},
        {"analog in, differential only in the first half", kTypeAnalogIn, 4, 0, 0,
         [](TIDSInterface& ids) {
             // Every channel asks for differential, but only the first half, channels 0 and 1,
             // gets it. There setting 3 goes out as 2 and setting 1 as 0, while channels 2 and 3
             // stay on ground reference and keep 3.
             for (auto& pin : ids.Port().Pins) {
                 pin->Option2 = 1;
                 pin->Params[0] = 3;
             }
             ids.Port().Pins[1]->Params[0] = 1;
         },
         {Config(0, 2, kRefDifferential, kTriggerChannel, kTriggerSoftware),
          Config(1, 0, kRefDifferential, kTriggerChannel, kTriggerSoftware),
          Config(2, 3, kRefGround, kTriggerChannel, kTriggerSoftware),
          Config(3, 3, kRefGround, kTriggerChannel, kTriggerSoftware)}},
        {"8254 counter in mode 2", kTypeCounter, 1, 0, kSubtypeCounter8254,
         [](TIDSInterface& ids) { ids.CounterMode = 2; },
         {Config(0, kCounterMode0 + 2, kClockExternal, kTriggerChannel, 0)}},
        {"other counter", kTypeCounter, 1, 0, 0, [](TIDSInterface&) {}, {}},
        {"bytewise digital I/O with source mode", kTypeDio, 9, 2 | 16, 0,
         [](TIDSInterface& ids) {
             ids.OutputMode = 1;
             // Pin 8 is the first bit of the second byte, so nine channels are enough to show one
             // byte as input and the next as output.
             ids.Port().Pins[8]->IsOutput = 1;
         },
         {}},
        {"unknown and IRQ subdevices stay unconfigured", 0x180099, 2, 0, 0,
         [](TIDSInterface&) {}, {}},
        {"IRQ", kTypeIrq, 2, 0, 0, [](TIDSInterface&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Subdevice(c.type, c.channels, c.caps, c.subtype);
        TIDSInterface ids;
        Choose(ids, c.type, c.channels);
        c.setUp(ids);
        // Drops what the setup may have logged, so that only the calls of SimStart are compared.
        Calls();
        ids.SimStart();
        Log expected = c.calls;
        if (c.type == kTypeDio)
            for (int32_t i = 0; i < c.channels; ++i) {
                // Each channel gives two calls, the source mode on channel 0 and then the
                // direction of its byte. Channels 0 to 7 name byte 0 as input and channel 8 names
                // byte 8 / 8 = 1 as output, 18 calls in all.
                expected.push_back(Config(0, kDigitalSource, 0, 0, 0));
                expected.push_back(Config(i / 8, i == 8 ? kDigitalOutput : kDigitalInput, 0, 0, 0));
            }
        EXPECT_EQ(Calls(), expected);
        ids.SimStop();
    }
    EXPECT_EQ(messages.Requests().size(), 0u);
}

TEST_F(MeIdsTest, PciExchangesAllChannelsInOneCallUsbOneCallPerChannel)
{
    Subdevice(MeIds::kTypeAnalogIn, 2);
    // The ends of the 16-bit range: with the pins' default setting 65535 must read as 10 V and 0
    // as -10 V.
    lib->Set("ids.in.0", 65535);
    lib->Set("ids.in.1", 0);
    {
        TIDSInterface ids;
        Choose(ids, MeIds::kTypeAnalogIn, 2);
        ids.SimStart();
        Calls();
        ids.MachEsJetzt();
        // One meIOSingle call carries both entries. Its first number is the count of entries,
        // which is 1 in the calls on USB below.
        EXPECT_EQ(Calls(), (Log{"meIOSingle 2 0", "entry 0 1 0 in 65535 0 0",
                                  "entry 0 1 1 in 0 0 0"}));
        EXPECT_DOUBLE_EQ(double(ids.GetInputValue(0)), 10.0);
        EXPECT_DOUBLE_EQ(double(ids.GetInputValue(1)), -10.0);
        ids.SimStop();
    }

    // Digital outputs as 0 or 1 with flags 1; sixteen channels on USB: sixteen calls, each
    // followed by its 0.1 ms wait.
    Subdevice(MeIds::kTypeDigitalOut, 16);
    lib->Set("ids.bus", MeIds::kBusUsb);
    TIDSInterface ids;
    Choose(ids, MeIds::kTypeDigitalOut, 16);
    ids.SetValue(3, 5.0L);
    ids.SimStart();
    LetWaitsPass(ids);
    Calls();
    // Sixteen channels with one wait each must add up to 16, so a wait left out or made once per
    // step would show.
    EXPECT_EQ(TimedStep(ids), 16u);
    Log expected;
    for (int c = 0; c < 16; ++c) {
        expected.push_back("meIOSingle 1 0");
        // Only channel 3 was set to 5 V and goes out as 1. Low channels are sent as well, because
        // every channel has its own call.
        expected.push_back("entry 0 1 " + std::to_string(c) + " out " + (c == 3 ? "1" : "0")
                           + " 0 1");
    }
    EXPECT_EQ(Calls(), expected);
    ids.SimStop();
}

TEST_F(MeIdsTest, AnalogOutputsAreConvertedOverTheirRange)
{
    Subdevice(MeIds::kTypeAnalogOut, 1);
    TIDSInterface ids;
    Choose(ids, MeIds::kTypeAnalogOut, 1);
    ids.Port().Pins[0]->Params[0] = 1; // 0 .. 10 V
    ids.SetValue(0, 2.5L);
    ids.SimStart();
    Calls();
    ids.MachEsJetzt();
    // 2.5 V is a quarter of 0 .. 10 V, and a quarter of 65535 is 16383.75, which goes out as
    // 16384.
    EXPECT_EQ(Calls(), (Log{"meIOSingle 1 0", "entry 0 1 0 out 16384 0 0"}));
    ids.SimStop();
}

TEST_F(MeIdsTest, CounterResetsAndLoadsOnFallingEdgesAndReadsOtherwise)
{
    Subdevice(MeIds::kTypeCounter, 1, 0, MeIds::kSubtypeCounter8254);
    lib->Set("ids.in.0", 1234);
    TIDSInterface ids;
    Choose(ids, MeIds::kTypeCounter, 1);
    ASSERT_EQ(ids.OutputCount, 3); // CW, |LD, |RST
    ids.SimStart();
    // 70000 does not fit into 16 bits: 70000 - 65536 = 4464 is what the load below must send.
    ids.SetValue(0, 70000.0L); // CW: the low 16 bits are loaded
    // Both lines are raised before the first step, so that lowering them later is an edge. High
    // lines alone only let the counter be read.
    ids.SetValue(1, 5.0L);
    ids.SetValue(2, 5.0L);
    Calls();
    ids.MachEsJetzt();
    EXPECT_EQ(Calls(), (Log{"meIOSingle 1 0", "entry 0 1 0 in 1234 0 0"}));
    EXPECT_EQ(ids.GetInputValue(0), 1234.0L);

    // "|RST" falls: reset and 0xFFFF in the same step; "|LD" falls in the next: CW loaded.
    ids.SetValue(2, 0.0L);
    ids.MachEsJetzt();
    // The step that resets writes 65535 and does not read the count. The same holds for the
    // loading step after it, which writes 4464.
    EXPECT_EQ(Calls(), (Log{"meIOResetSubdevice 0 1 0", "meIOSingle 1 0",
                            "entry 0 1 0 out 65535 0 0"}));
    ids.SetValue(1, 0.0L);
    ids.MachEsJetzt();
    EXPECT_EQ(Calls(), (Log{"meIOSingle 1 0", "entry 0 1 0 out 4464 0 0"}));
    ids.SimStop();
}

TEST_F(MeIdsTest, DialogBuildsThePinsOfTheChosenSubdeviceAndShowsItsDirectionRows)
{
    Subdevice(MeIds::kTypeDio, 16, 2); // directions by byte
    auto component = CreateHardwareComponent(QStringLiteral("TIDSInterface"));
    auto& ids = static_cast<TIDSInterface&>(*component->Interface);
    TScopedDialogResponder dialogs;
    dialogs.Answer([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Meilhaus IDS"));
        const auto combos = d.findChildren<QComboBox*>();
        // The places used below need all nine boxes. An ASSERT cannot be used here because the
        // function returns an int, so the failure is noted and the dialog cancelled.
        if (combos.size() != 9) {
            ADD_FAILURE() << "rows: " << combos.size();
            return int(mrCancel);
        }
        EXPECT_EQ(combos[0]->itemText(1), QStringLiteral("DEVICE 0: ME-DEV0"));
        // Choosing the device must change the window title at once and fill the subdevice box that
        // is read next.
        combos[0]->setCurrentIndex(1);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("IDS DEVICE 0: ME-DEV0"));
        EXPECT_EQ(combos[1]->itemText(0), QStringLiteral("SUBDEVICE 0; UNBEKANNT"));
        EXPECT_EQ(combos[1]->itemText(1), QStringLiteral("SUBDEVICE 1: DIGITAL I/O; CHANNELS: 16"));
        combos[1]->setCurrentIndex(1);
        // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the test sends it itself.
        emit combos[1]->activated(1);
        // Sixteen channels with directions by byte need two direction rows. The rows for other
        // subdevice types must be hidden.
        EXPECT_EQ(ShownRows(d), (QStringList{QStringLiteral("Device"), QStringLiteral("Subdevice"),
                                             QStringLiteral("DIR  0..7"),
                                             QStringLiteral("DIR  8..15"),
                                             QStringLiteral("Zur Laufzeit einstellbar")}));
        EXPECT_EQ(ids.Port().Name, QStringLiteral("SUBDEVICE 1: DIGITAL I/O"));
        // findChildren() returns the boxes of hidden rows too, so this place counts all nine boxes
        // and not just the shown rows.
        combos[4]->setCurrentIndex(1); // bits 8..15 are outputs
        return int(mrOk);
    });
    component->EditProperties();
    EXPECT_EQ(ids.DeviceIndex, 1);
    EXPECT_EQ(ids.SubdeviceIndex, 1);
    // With the upper byte as output, the first output is D8 and the last of the eight inputs is
    // D7.
    EXPECT_EQ(ids.OutputCount, 8);
    EXPECT_EQ(ids.GetOutputLabel(0), QStringLiteral("D8"));
    EXPECT_EQ(ids.GetInputLabel(7), QStringLiteral("D7"));
}

TEST_F(MeIdsTest, RecordKeepsTheSettingsAndReadingConfiguresTheSubdevice)
{
    Subdevice(MeIds::kTypeAnalogOut, 1);
    TIDSInterface ids;
    Choose(ids, MeIds::kTypeAnalogOut, 1);
    ids.Direction = {1, 0, 1, 0};
    ids.OutputMode = 2;
    // A clock source has no use for an analog output, but the record must keep it whatever the
    // subdevice's type is.
    ids.ClockReference = MeIds::kClockInternal10MHz;
    TIDSInterface copy;
    Calls();
    LoadRecord(copy, StoreRecord(ids));
    EXPECT_EQ(copy.DeviceIndex, 1);
    EXPECT_EQ(copy.SubdeviceIndex, 1);
    EXPECT_EQ(copy.Direction, ids.Direction);
    EXPECT_EQ(copy.OutputMode, 2);
    EXPECT_EQ(copy.ClockReference, MeIds::kClockInternal10MHz);
    EXPECT_EQ(copy.GetOutputLabel(0), QStringLiteral("AO0"));
    // No run was started: loading the record alone must configure the one channel, with a single
    // call.
    EXPECT_EQ(Calls(), Log{Config(0, 0, MeIds::kRefAnalogOut, MeIds::kTriggerChannel,
                                  MeIds::kTriggerSoftware)});
}

TEST_F(MeIdsTest, NoneMakesNoCallAndAMissingLibraryIsToldOnce)
{
    // A new device has nothing chosen and stands for "NONE".
    TIDSInterface none;
    none.SimStart();
    Calls();
    none.MachEsJetzt();
    none.SimStop();
    EXPECT_TRUE(Calls().empty());

    // The loaded library is let go first, so that the next device has to load it again and finds
    // it missing.
    MeIdsLib().Free();
    NoLibraries();
    TIDSInterface ids;
    Choose(ids, MeIds::kTypeAnalogIn, 2);
    ids.SimStart();
    ids.MachEsJetzt();
    ids.SimStart();
    ids.SimStop();
    EXPECT_TRUE(Calls().empty());
    // The second start comes without a stop between and must not repeat the message.
    EXPECT_EQ(messages.Requests().size(), 1u);
    auto component = CreateHardwareComponent(QStringLiteral("TIDSInterface"));
    TScopedDialogResponder dialogs;
    component->EditProperties();
    // Without the library this dialog does not open at all. It gives its own message, which makes
    // two together with the one from the run.
    EXPECT_EQ(dialogs.Count(), 0);
    EXPECT_EQ(messages.Requests().size(), 2u);
}
