#include "platform/simulated/whole_rounding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using telmon::simulated::roundedToWhole;

// The simulated clock's rounding must be std::round's, halves and the edges
// of exactness included.
TEST(WholeRounding, AgreesWithStandardRound) {
  const double cases[] = {0.0,
                          -0.0,
                          0.5,
                          -0.5,
                          1.5,
                          2.5,
                          -2.5,
                          0.49999999999999994,  // the largest double below one half
                          -0.49999999999999994,
                          1.4999999999999998,
                          250000.0,
                          123456.49999999999,
                          4503599627370495.5,  // 2^52 - 0.5
                          4503599627370496.0,
                          9007199254740993.0,
                          1e300,
                          -1e300,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (const double value : cases) {
    EXPECT_EQ(roundedToWhole(value), std::round(value)) << value;
    EXPECT_EQ(std::signbit(roundedToWhole(value)), std::signbit(std::round(value))) << value;
  }
  EXPECT_TRUE(std::isnan(roundedToWhole(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
