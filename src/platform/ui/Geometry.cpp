/*
 * Scales an integer by a fraction through a 64-bit product, rounding on magnitudes and restoring
 * the sign last.
 */
#include "platform/ui/Geometry.h"

#include <climits>
#include <cstdint>

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const std::uint64_t a = product < 0 ? static_cast<std::uint64_t>(-product) : static_cast<std::uint64_t>(product);
  const std::uint64_t d = denominator < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(denominator))
                                          : static_cast<std::uint64_t>(denominator);
  // For -7 * 1 / 2, q is (7 + 1) / 2 = 4, returned as -4.
  const std::uint64_t q = (a + d / 2) / d;
  // A result too large for int also gives -1.
  if (q > static_cast<std::uint64_t>(INT_MAX)) return -1;
  return negative ? -static_cast<int>(q) : static_cast<int>(q);
}
