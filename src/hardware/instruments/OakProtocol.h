#pragma once
// The reports of the Toradex Oak USB sensors: the readings in an input report (report ID
// first, so byte n is b[n]), the feature report that sets a register, and the output reports of
// the relay and digital I/O modules. Pure functions, bytes in, values out.

#include <array>
#include <cstdint>
#include <vector>

inline constexpr uint16_t kOakVendor = 0x1B67;
// An input report with its report ID, and a feature report.
inline constexpr int32_t kOakReportSize = 33;
inline constexpr int32_t kOakFeatureSize = 33;

// The registers a feature report sets.
enum class TOakRegister : uint8_t {
    Enable = 1,
    DirectionA = 2, // + port (0..2): bit n set = pin n is an output
    OutputModeA = 5 // + port (0..2): bit n set = open drain
};

// The sensor kinds and what their input reports carry.
enum class TOakSensor : uint8_t {
    Humidity, Pressure, Lux, Distance, Motion, Current, Tilt, Acceleration, Rotation, Voltage,
    Opto
};
// The values of one input report (as many as the kind has pins).
std::vector<double> OakReading(TOakSensor sensor, const uint8_t* report);

// The feature report that sets a register.
std::array<uint8_t, kOakFeatureSize> OakFeature(uint8_t reg, uint8_t value);
// The relay module's output report: report ID 0, then relays 0..3 (1 on, 0 off).
std::array<uint8_t, 5> OakRelayReport(const std::array<bool, 4>& relays);
// The digital I/O module's output report: report ID 0, then port A, 0, port B, 0, port C, 0.
std::array<uint8_t, 7> OakDioReport(const std::array<uint8_t, 3>& ports);
