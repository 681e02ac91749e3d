// The Toradex Oak sensors: their reports as tables, and the modules on a fake HID system
// (enable and direction feature reports, read intervals, output reports only on change).
#include "hardware/HardwareTestSupport.h"

#include "hardware/instruments/OakProtocol.h"
#include "hardware/instruments/OakSensors.h"
#include "hardware/instruments/RegisterInstruments.h"
#include "hardware/meters/FakeHidCable.h"
#include "platform/MessageBox.h"

#include <array>

namespace {

using TReport = std::vector<uint8_t>;

// An input report (report ID 0) with the given bytes from b3 on.
TReport Report(std::initializer_list<uint8_t> fromB3)
{
    TReport report(kOakReportSize, 0);
    std::copy(fromB3.begin(), fromB3.end(), report.begin() + 3);
    return report;
}

std::vector<double> Reading(TOakSensor sensor, std::initializer_list<uint8_t> fromB3)
{
    return OakReading(sensor, Report(fromB3).data());
}

} // namespace

TEST(OakProtocol, ReadingsOfTheReports)
{
    EXPECT_EQ(Reading(TOakSensor::Pressure, {0x10, 0x27, 0x74, 0x0B}),
              (std::vector<double>{100000, 293.2}));
    EXPECT_EQ(Reading(TOakSensor::Humidity, {0x10, 0x27, 0x74, 0x72}),
              (std::vector<double>{1.0, 293.0}));
    EXPECT_EQ(Reading(TOakSensor::Acceleration, {0x18, 0xFC, 0xE8, 0x03, 0, 0}),
              (std::vector<double>{-1.0, 1.0, 0.0}));
    EXPECT_EQ(Reading(TOakSensor::Tilt, {0x18, 0xFC, 0x10, 0x27, 0, 0})[0], 64.536);
    EXPECT_EQ(Reading(TOakSensor::Current, {0x50, 0x46})[0], 18.0);
    EXPECT_EQ(Reading(TOakSensor::Rotation, {0x10, 0x27, 7, 0, 1, 0}),
              (std::vector<double>{1.0, 7, 1}));
    const std::vector<double> volts = Reading(TOakSensor::Voltage, {0x18, 0xFC, 0, 0, 0, 0, 0, 0,
                                                                    0, 0, 0, 0, 0, 0, 0x10, 0x27});
    EXPECT_EQ(volts.front(), -1.0);
    EXPECT_EQ(volts.back(), 10.0);
    EXPECT_EQ(Reading(TOakSensor::Opto, {0x81}),
              (std::vector<double>{5, 0, 0, 0, 0, 0, 0, 5}));

    const auto feature = OakFeature(3, 0x08);
    EXPECT_EQ(TReport(feature.begin(), feature.begin() + 8), (TReport{0, 0, 0, 1, 3, 0, 0x08, 0}));
    const auto relays = OakRelayReport({true, false, false, true});
    EXPECT_EQ(TReport(relays.begin(), relays.end()), (TReport{0, 1, 0, 0, 1}));
    const auto dio = OakDioReport({0x10, 0x20, 0x30});
    EXPECT_EQ(TReport(dio.begin(), dio.end()), (TReport{0, 0x10, 0, 0x20, 0, 0x30, 0}));
}

namespace {

class OakTest : public HardwareFixture {
protected:
    TFakeHidCables hid;
    TScopedMessageResponder messages;
};

std::vector<uint8_t> FeatureBytes(const TReport& report)
{
    return {report[4], report[6]}; // register, value
}

} // namespace

TEST_F(OakTest, SensorIsEnabledReadAtItsIntervalAndDisabled)
{
    TFakeHidCable& cable = hid.Add("/dev/hidraw3", kOakVendor, 1);
    TOak_Feuchte device;
    ASSERT_EQ(device.Devices.size(), 2u);
    device.SimStart();
    EXPECT_EQ(cable.Flushes, 1);
    ASSERT_EQ(cable.Features.size(), 1u);
    EXPECT_EQ(FeatureBytes(cable.Features[0]), (std::vector<uint8_t>{1, 1}));
    // The newest report that waits counts.
    cable.Input = {Report({0x88, 0x13, 0, 0}), Report({0x10, 0x27, 0x74, 0x72})};
    device.MachEsJetzt();
    EXPECT_EQ(device.GetInputValue(0), 1.0L);
    EXPECT_EQ(device.GetInputValue(1), 293.0L);
    // At most once a second, whatever the step rate.
    cable.Input = {Report({0x88, 0x13, 0, 0})};
    for (int i = 0; i < 9; ++i) {
        fake.clock.AdvanceMs(100);
        device.MachEsJetzt();
    }
    EXPECT_EQ(device.GetInputValue(0), 1.0L);
    fake.clock.AdvanceMs(100);
    device.MachEsJetzt();
    EXPECT_EQ(device.GetInputValue(0), 0.5L);
    // A second without a report changes nothing.
    fake.clock.AdvanceMs(1000);
    device.MachEsJetzt();
    EXPECT_EQ(device.GetInputValue(0), 0.5L);
    device.SimStop();
    EXPECT_EQ(FeatureBytes(cable.Features.back()), (std::vector<uint8_t>{1, 0}));
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(OakTest, AccelerationSensorIsTheInclinationHardware)
{
    hid.Add("/dev/hidraw0", kOakVendor, 11);
    TFakeHidCable& cable = hid.Add("/dev/hidraw1", kOakVendor, 4);
    TOak_Acc device;
    EXPECT_EQ(device.ProductId(), 10);
    ASSERT_EQ(device.Devices.size(), 2u);
    EXPECT_EQ(device.Devices[1].DevicePath, QStringLiteral("/dev/hidraw1"));
    EXPECT_EQ(device.GetInputDescription(0), QStringLiteral("Acceleration X [m/s²]"));
    device.Wanted.CopyFrom(device.Devices[1]);
    device.SimStart();
    cable.Input = {Report({0x18, 0xFC})};
    device.MachEsJetzt();
    EXPECT_EQ(device.GetInputValue(0), -1.0L);
    device.SimStop();
}

TEST_F(OakTest, RelaysGoOutTogetherAndOnlyOnChange)
{
    TFakeHidCable& cable = hid.Add("/dev/hidraw0", kOakVendor, 13);
    TOak_Relais device;
    device.SimStart();
    device.MachEsJetzt();
    ASSERT_EQ(cable.Writes.size(), 1u); // the states at run start
    EXPECT_EQ(cable.Writes[0], (TReport{0, 0, 0, 0, 0}));
    fake.clock.AdvanceMs(10);
    // A relay that goes up and down again within a step sends nothing.
    device.SetValue(1, 5.0L);
    device.SetValue(1, 0.0L);
    device.MachEsJetzt();
    EXPECT_EQ(cable.Writes.size(), 1u);
    device.SetValue(1, 5.0L);
    device.SetValue(3, 5.0L);
    device.MachEsJetzt();
    ASSERT_EQ(cable.Writes.size(), 2u);
    EXPECT_EQ(cable.Writes[1], (TReport{0, 0, 1, 0, 1}));
    device.SimStop();
}

TEST_F(OakTest, DigitalModuleSetsDirectionsReadsInputsAndWritesOutputs)
{
    TFakeHidCable& cable = hid.Add("/dev/hidraw0", kOakVendor, 16);
    TOak_DIO device;
    ASSERT_EQ(device.Ports.size(), 3u);
    // B3 made an output in the pin dialog, C0 open drain.
    device.Ports[1]->Pins[3]->IsOutput = 1;
    device.Ports[2]->Pins[0]->Option1 = 1;
    device.BuildPinList();
    device.SimStart();
    std::vector<std::vector<uint8_t>> features;
    for (const TReport& f : cable.Features)
        features.push_back(FeatureBytes(f));
    EXPECT_EQ(features, (std::vector<std::vector<uint8_t>>{
                            {2, 0xF0}, {5, 0}, {3, 0x08}, {6, 0}, {4, 0xFF}, {7, 0x01}, {1, 1}}));
    // Outputs first in the flat list: A4..A7, B3, C0..C7.
    device.SetValue(0, 5.0L); // A4
    device.SetValue(4, 5.0L); // B3
    cable.Input = {Report({0x0F, 0x81, 0})};
    device.MachEsJetzt();
    ASSERT_EQ(cable.Writes.size(), 1u);
    EXPECT_EQ(cable.Writes[0], (TReport{0, 0x10, 0, 0x08, 0, 0, 0}));
    EXPECT_EQ(device.GetInputValue(0), 5.0L); // A0
    EXPECT_EQ(device.GetInputValue(3), 5.0L); // A3
    EXPECT_EQ(device.GetInputValue(4), 5.0L); // B0
    EXPECT_EQ(device.GetInputValue(10), 5.0L); // B7
    fake.clock.AdvanceMs(10);
    device.MachEsJetzt();
    EXPECT_EQ(cable.Writes.size(), 1u); // unchanged
    device.SimStop();
}

TEST_F(OakTest, MissingModuleIsToldOnceAndOptoInputsFallLow)
{
    TOak_OptoIn device;
    device.Ports[0]->Pins[2]->Value = 5.0L;
    device.SimStart();
    device.MachEsJetzt();
    device.MachEsJetzt();
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(device.GetInputValue(2), 0.0L);
    device.SimStop();

    // A module pulled during the run: the sensor keeps its value.
    TFakeHidCable& cable = hid.Add("/dev/hidraw0", kOakVendor, 2);
    TOak_Pressure pressure;
    pressure.SimStart();
    cable.Input = {Report({0x10, 0x27, 0x74, 0x0B})};
    pressure.MachEsJetzt();
    cable.Unplugged = true;
    fake.clock.AdvanceMs(1000);
    pressure.MachEsJetzt();
    EXPECT_EQ(pressure.GetInputValue(0), 100000.0L);
    pressure.SimStop();
}

// A project may name the family's base class: it is found and reads as a module without ports.
TEST_F(OakTest, TheFamilyBaseIsRegisteredByName)
{
    TClassRegistry registry;
    RegisterInstrumentDevices(registry);
    const auto object = registry.CreateByName(QStringLiteral("THID_OAK"));
    const auto* oak = dynamic_cast<const THID_OAK*>(object.get());
    ASSERT_NE(oak, nullptr);
    EXPECT_TRUE(oak->Ports.empty());
    EXPECT_EQ(registry.DeviceDescriptionOf(QStringLiteral("THID_OAK")), nullptr);  // no palette entry
}
