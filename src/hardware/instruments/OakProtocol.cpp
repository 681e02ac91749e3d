/*
 * Converts Oak input reports into scaled readings and lays out the bytes of the feature and output
 * reports. The readings are 16-bit fields, low byte first, starting at byte 3, apart from the opto
 * inputs, which are the bits of byte 3. The caller must supply a buffer that reaches the last
 * field of the kind, which is byte 18 for the voltages.
 */
#include "hardware/instruments/OakProtocol.h"

namespace {

double U16(const uint8_t* b, int n)
{
    return double(uint16_t(b[n] | b[n + 1] << 8));
}

// Bytes 0x18 and 0xFC are -1000, which the kinds divided by 1000 report as -1.0.
double S16(const uint8_t* b, int n)
{
    return double(int16_t(uint16_t(b[n] | b[n + 1] << 8)));
}

} // namespace

std::vector<double> OakReading(TOakSensor sensor, const uint8_t* b)
{
    switch (sensor) {
    case TOakSensor::Humidity:
        // A raw 4500 is a humidity of 0.45, and a raw 29315 is 293.15 K.
        return {U16(b, 3) / 10000, U16(b, 5) / 100};
    case TOakSensor::Pressure:
        return {U16(b, 3) * 10, U16(b, 5) / 10};
    case TOakSensor::Lux:
    case TOakSensor::Motion:
        return {U16(b, 3)};
    case TOakSensor::Distance:
        return {U16(b, 3) / 10000};
    case TOakSensor::Current:
        return {U16(b, 3) / 1000};
    case TOakSensor::Tilt:
        return {U16(b, 3) / 1000, U16(b, 5) / 10000, U16(b, 7) / 10000};
    case TOakSensor::Acceleration:
        return {S16(b, 3) / 1000, S16(b, 5) / 1000, S16(b, 7) / 1000};
    case TOakSensor::Rotation:
        return {U16(b, 3) / 10000, U16(b, 5), U16(b, 7)};
    case TOakSensor::Voltage: {
        std::vector<double> v;
        for (int n = 0; n < 8; ++n)
            v.push_back(S16(b, 3 + 2 * n) / 1000);
        return v;
    }
    case TOakSensor::Opto: {
        std::vector<double> v;
        for (int n = 0; n < 8; ++n)
            v.push_back((b[3] >> n & 1) ? 5.0 : 0.0);
        return v;
    }
    }
    return {};
}

std::array<uint8_t, kOakFeatureSize> OakFeature(uint8_t reg, uint8_t value)
{
    // All bytes start at zero, so the report ID in byte 0 and the bytes not set below are 0.
    std::array<uint8_t, kOakFeatureSize> report{};
    report[3] = 1;
    report[4] = reg;
    report[6] = value;
    return report;
}

std::array<uint8_t, 5> OakRelayReport(const std::array<bool, 4>& relays)
{
    return {0, uint8_t(relays[0]), uint8_t(relays[1]), uint8_t(relays[2]), uint8_t(relays[3])};
}

std::array<uint8_t, 7> OakDioReport(const std::array<uint8_t, 3>& ports)
{
    return {0, ports[0], 0, ports[1], 0, ports[2], 0};
}
