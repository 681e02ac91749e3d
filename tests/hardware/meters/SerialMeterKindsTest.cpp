// The meter types of the COM list: a single byte, a stray one on the line or the last of a frame
// whose start was lost, is no frame of any type.
#include "hardware/meters/SerialMeter.h"

#include <gtest/gtest.h>

#include <string>

TEST(SerialMeterKindsTest, NoTypeReadsASingleByte)
{
    for (int type = 0; type < 100; ++type) {
        const TSerialMeterKind kind = SerialMeterKind(type);
        if (!kind.Decode)
            continue;
        int read = 0;
        for (int byte = 0; byte < 256; ++byte)
            read += kind.Decode(std::string(1, char(byte))).has_value() ? 1 : 0;
        EXPECT_EQ(read, 0) << "single bytes that type " << type << " reads";
    }
}
