// Small conversions of the entity modules.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "facade/VtUtils.h"

TEST(StrParaInt64, ReadsIntegersAndGivesZeroForAnythingElse) {
  struct Case {
    StringView text;
    std::int64_t value;
  };
  const std::vector<Case> cases = {
      {u"0", 0},
      {u"00000100", 100},  // slip numbers keep their leading zeros
      {u"-42", -42},
      {u"+7", 7},
      {u"  15", 15},
      {u"12345678901234", 12345678901234},  // beyond 32 bits
      {u"9223372036854775807", INT64_MAX},
      {u"-9223372036854775808", INT64_MIN},
      {u"$FF", 255},
      // No integer: 0.
      {u"", 0},
      {u" ", 0},
      {u"-", 0},
      {u"12a", 0},
      {u"1.234", 0},
      {u"1,5", 0},
      {u"15 ", 0},
      {u"9223372036854775808", 0},  // one past the range
      {u"99999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    EXPECT_EQ(StrParaInt64(String(c.text)), c.value);
  }
}
