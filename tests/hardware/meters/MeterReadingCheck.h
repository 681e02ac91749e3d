#pragma once
// Checks a decoded meter frame against the expected display text and channel values (NaN for
// a channel the frame leaves as it was).

#include "hardware/framework/kit/MeterText.h"

#include <gtest/gtest.h>

#include <cmath>

struct TReadingCase {
    const char* name;
    std::string frame;
    std::optional<std::string> display; // none: the frame leaves the display alone
    std::vector<double> values;
};

inline void ExpectReading(const std::optional<TMeterReading>& reading, const TReadingCase& c)
{
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->Display, c.display);
    ASSERT_EQ(reading->Values.size(), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i) {
        if (std::isnan(c.values[i]))
            EXPECT_TRUE(std::isnan(reading->Values[i])) << "channel " << i + 1 << " changed";
        else
            EXPECT_NEAR(reading->Values[i], c.values[i], std::abs(c.values[i]) * 1e-12) << i;
    }
}
