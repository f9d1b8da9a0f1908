#include "platform/simulated/whole_rounding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using telmon::simulated::roundedToWhole;

struct RoundingCase {
  double value;
  double rounded;
};

// The simulated clock's rounding is C's round(): halves away from zero, the
// edges of exactness included. The results are written out rather than
// asked of std::round, which some C libraries get wrong (Windows' under
// Wine rounds the double just below one half up, to 1).
TEST(WholeRounding, RoundsHalvesAwayFromZeroAndNothingElse) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const RoundingCase cases[] = {{0.0, 0.0},
                                {-0.0, -0.0},
                                {0.5, 1.0},
                                {-0.5, -1.0},
                                {1.5, 2.0},
                                {2.5, 3.0},
                                {-2.5, -3.0},
                                {0.49999999999999994, 0.0},  // the largest double below one half
                                {-0.49999999999999994, -0.0},
                                {-0.3, -0.0},
                                {1.4999999999999998, 1.0},
                                {250000.0, 250000.0},
                                {123456.49999999999, 123456.0},
                                {4503599627370495.5, 4503599627370496.0},  // 2^52 - 0.5
                                {4503599627370496.0, 4503599627370496.0},
                                {9007199254740993.0, 9007199254740992.0},  // as a double: 2^53
                                {1e300, 1e300},
                                {-1e300, -1e300},
                                {std::numeric_limits<double>::denorm_min(), 0.0},
                                {kInfinity, kInfinity},
                                {-kInfinity, -kInfinity}};
  for (const RoundingCase& c : cases) {
    EXPECT_EQ(roundedToWhole(c.value), c.rounded) << c.value;
    EXPECT_EQ(std::signbit(roundedToWhole(c.value)), std::signbit(c.rounded)) << c.value;
  }
  EXPECT_TRUE(std::isnan(roundedToWhole(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
