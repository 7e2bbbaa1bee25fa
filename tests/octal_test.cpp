// Numbers in octal, as words, addresses and checksums are shown: the
// edges of a word and of an address, and widths short and long of the
// number.
#include "tapewise/octal.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tapewise {
namespace {

struct OctalCase {
  std::uint64_t value;
  std::size_t width;
  const char* text;
};

TEST(Octal, WritesTheDigitsWithZerosToTheWidth) {
  const OctalCase cases[] = {
      {0, 1, "0"},
      {0, 0, "0"},
      {07, 1, "7"},
      {010, 1, "10"},
      {0177777, 1, "177777"},
      {0777777, 1, "777777"},
      {0, 6, "000000"},
      {07, 6, "000007"},
      {010, 6, "000010"},
      {0177777, 6, "177777"},
      {0777777, 6, "777777"},
      {01000000, 6, "1000000"},
      {0100, 3, "100"},
      {0100, 2, "100"},
      {UINT64_MAX, 1, "1777777777777777777777"},
      {UINT64_MAX, 24, "001777777777777777777777"},
  };
  for (const OctalCase& c : cases) {
    EXPECT_EQ(octal(c.value, c.width), c.text) << c.text << " at width " << c.width;
  }
  EXPECT_EQ(octal(0777777), "777777");
}

}  // namespace
}  // namespace tapewise
