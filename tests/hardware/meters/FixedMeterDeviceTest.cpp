// The meter devices with a fixed instrument list: the HYGROSENS hand-held meters, the Sartorius
// balance and the Trumeter panel meters. Names choose the instrument (with their own fallback),
// the pins follow it, and the balance is asked on a scripted pty.
#include "hardware/HardwareTestSupport.h"

#include "fakes/ScriptedSerialDevice.h"
#include "hardware/meters/FixedMeterInterfaces.h"
#include "hardware/meters/HidDmmInterface.h"

#include <QCoreApplication>

namespace {

// Each test builds its devices directly and checks the type number that follows from a name, since
// that number selects the decoder and the pins. Stored records go through a save and load, and the
// balance runs on a scripted port. Time passes only in Run, so an answer with a delay is seen only
// after enough of it.
class FixedMeterDeviceTest : public HardwareFixture {
protected:
    static QStringList PinNames(TIOInterface& device)
    {
        QStringList names;
        for (int i = 0; i < device.GetPinCount(); ++i)
            names << device.GetInputLabel(i);
        return names;
    }
    // Polls after every 10 ms of fake time, so 300 gives 30 polls and 25 rounds up to 3. Queued
    // events are delivered once, after the last poll.
    void Run(TDMMInterface& device, int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            fake.clock.AdvanceMs(10);
            device.Meter().Poll();
        }
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(FixedMeterDeviceTest, HygrosensNamesChooseTheirDecoderAndAnUnknownNameTheHygrometer)
{
    THygrotecInterface hygro;
    EXPECT_EQ(hygro.Name, QStringLiteral("Hygrometer 8711"));
    EXPECT_EQ(hygro.DeviceType, 10);
    EXPECT_EQ(hygro.MeterPort().Name, QStringLiteral("Kanäle"));
    EXPECT_EQ(hygro.DeviceNames.size(), 9);
    // The last two names match nothing and fall back to 10. The lower-case "thermometer 8856"
    // gives 10 where the exact spelling gives 18, so case counts.
    const std::pair<const char*, int> types[] = {
        {"Anemometer 89...", 9}, {"Thermometer 8851", 16}, {"Schallpegel 89...", 17},
        {"pH/mV-Meter 86...", 17}, {"Thermometer 8856", 18}, {"Hygrometer 87...", 10},
        {"VC 940", 10}, {"thermometer 8856", 10}};
    for (const auto& [name, type] : types)
        EXPECT_EQ(hygro.NameToType(QString::fromLatin1(name)), type) << name;

    // Only the name is set here. A new device starts at type 10, so the 18 after loading must come
    // from the stored name.
    hygro.Name = QStringLiteral("Thermometer 8856");
    hygro.SetComPort(4);
    THygrotecInterface loaded;
    LoadRecord(loaded, StoreRecord(hygro));
    EXPECT_EQ(loaded.Name, QStringLiteral("Thermometer 8856"));
    EXPECT_EQ(loaded.DeviceType, 18);
    EXPECT_EQ(loaded.ComNumber, 4);
    EXPECT_EQ(PinNames(loaded), (QStringList{"K1", "K2", "ERR"}));
    EXPECT_EQ(loaded.GetInputValue(2), 5.0); // nothing received yet
}

TEST_F(FixedMeterDeviceTest, TrumeterAndBalanceKeepTheirOneInstrument)
{
    TTrumeter trumeter;
    EXPECT_EQ(trumeter.Name, QStringLiteral("DPM822"));
    EXPECT_EQ(trumeter.DeviceType, 25);
    // A plain TDMMInterface starts with this name, yet here it still yields 25.
    EXPECT_EQ(trumeter.NameToType(QStringLiteral("M 3610 D")), 25);
    EXPECT_EQ(trumeter.DeviceNames, (QStringList{"DPM821", "DPM822"}));

    TSartoriusInterface balance;
    EXPECT_EQ(balance.DeviceType, 12);
    EXPECT_EQ(balance.Name, QStringLiteral("Sartorius-Waage"));
    EXPECT_EQ(PinNames(balance), (QStringList{"Z", "RDY", "ERR"}));
    EXPECT_EQ(balance.GetInputDescription(0), QStringLiteral("Wert"));
}

TEST_F(FixedMeterDeviceTest, BalanceIsAskedTwiceAtOpeningAndAfterEachWeighing)
{
    TScriptedSerialPorts ports;
    TScriptedSerialDevice scale;
    ports.Attach(5, scale);
    const std::vector<uint8_t> ask{0x1B, 'P', 0x0D, 0x0A};
    // Two requests come at opening and one after each weighing, four in all. Only the first and
    // third are answered; the silent fourth ends the chain. The second text has no "g", which
    // marks it unstable and leaves RDY at 0.
    scale.Expect(ask).Answer(Bytes(std::string("+   123.45 g \r\n")), 30);
    scale.Expect(ask);
    scale.Expect(ask).Answer(Bytes(std::string("+   123.40   \r\n")), 30);
    scale.Expect(ask);

    TSartoriusInterface balance;
    balance.SetComPort(5);
    balance.SimStart();
    // Calling back() on an empty list is undefined, so the test must stop here if the port never
    // opened.
    ASSERT_FALSE(scale.Frames.empty());
    EXPECT_EQ(scale.Frames.back().Baud, 1200);
    Run(balance, 300);
    EXPECT_DOUBLE_EQ(balance.GetInputValue(0), 123.45);
    EXPECT_EQ(balance.GetInputValue(1), 5.0);
    EXPECT_EQ(balance.GetInputValue(2), 0.0);
    Run(balance, 300); // the request after the weighing brings an unstable one
    EXPECT_DOUBLE_EQ(balance.GetInputValue(0), 123.40);
    EXPECT_EQ(balance.GetInputValue(1), 0.0);
    // Together these two checks rule out both a surplus request and a missing one.
    EXPECT_TRUE(scale.Unexpected.empty());
    EXPECT_TRUE(scale.ScriptDone());
    balance.SimStop();
}

TEST_F(FixedMeterDeviceTest, EveryInstrumentOfEveryListHasItsDecoder)
{
    TDMMInterface com;
    THID_DMM usb;
    TTrumeter trumeter;
    TSartoriusInterface balance;
    THygrotecInterface hygro;
    // The element type is spelled out because the pointers differ in class and a bare braced list
    // would not deduce one.
    for (TDMMInterface* device : std::initializer_list<TDMMInterface*>{&com, &trumeter, &balance,
                                                                       &hygro})
        for (const QString& name : device->DeviceNames)
            EXPECT_TRUE(SerialMeterKind(device->NameToType(name)).Decode) << name.toStdString();
    for (const QString& name : usb.DeviceNames)
        EXPECT_TRUE(HidMeterKind(usb.NameToType(name)).Decode) << name.toStdString();
}
