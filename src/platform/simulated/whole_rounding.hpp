#pragma once
// Rounding to a whole number, half away from zero as std::round does, with
// only operations the compiler does inline: std::round lives in the maths
// library, which the launcher would otherwise load at every start, the
// version probe's included, for the simulated clock alone.

#include <cmath>
#include <cstdint>

namespace telmon::simulated {

inline double roundedToWhole(double value) {
  // From 2^52 on every double is whole; NaN and the infinities stay as they are.
  constexpr double kEveryDoubleWhole = 4503599627370496.0;
  if (!(value < kEveryDoubleWhole && value > -kEveryDoubleWhole)) return value;
  // Truncation towards zero, exact in this range, and so is the remainder.
  const double whole = static_cast<double>(static_cast<std::int64_t>(value));
  const double remainder = value - whole;
  if (remainder >= 0.5) return whole + 1;
  if (remainder <= -0.5) return whole - 1;
  // Keeps the sign of a value that rounds to zero (-0.3 gives -0).
  return std::copysign(whole, value);
}

}  // namespace telmon::simulated
