// Hexadecimal values obey the same 32-bit signed range as decimal ones.
#include <gtest/gtest.h>

#include "orvane/util/numbers.h"

namespace orv {
namespace {

TEST(HexRange, BeyondTheSignedRangeIsAnError) {
  struct Case {
    const char* text;
    bool valid;
    int16_t low_bits;  // TextToInt: 0 for every error
  } cases[] = {
      {"$7FFFFFFF", true, -1},  {"-$80000000", true, 0},  {"$FFFF", true, -1},
      {"$FFFFFFFF", false, 0},  {"$80000000", false, 0},  {"$80000001", false, 0},
      {"-$80000001", false, 0}, {"$100000000", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 12345;
    EXPECT_EQ(TryTextToLong(c.text, &value), c.valid) << c.text;
    EXPECT_EQ(TextToInt(c.text), c.low_bits) << c.text;
  }
  int32_t value = 0;
  ASSERT_TRUE(TryTextToLong("-$80000000", &value));
  EXPECT_EQ(value, INT32_MIN);
  ASSERT_TRUE(TryTextToLong("$7FFFFFFF", &value));
  EXPECT_EQ(value, INT32_MAX);
}

}  // namespace
}  // namespace orv
