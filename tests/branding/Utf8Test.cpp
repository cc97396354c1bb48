// Lenient UTF-8 decoding, including truncated and malformed sequences.
#include <gtest/gtest.h>

#include "Utf8.h"

using namespace brand;

// Decodes byte strings, whole, cut short and malformed, and compares the code points with those
// expected.
TEST(Utf8, DecodesLeniently) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint32_t> codePoints;
  };
  // A shortened sequence is masked by its new length: E2 82 gives (0xE2 & 0x1F) << 6 | 0x02 =
  // 0x82, and F0 9F 98 gives 0x1F << 6 | 0x18 = 0x7D8.
  const Case cases[] = {
      {"empty", "", {}},
      {"ASCII", "Ab", {0x41, 0x62}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"lone lead at the end is its own value", "A\xC3", {0x41, 0xC3}},
      {"three-byte lead with one byte left: a two-byte sequence", "\xE2\x82", {0x82}},
      {"four-byte lead with two bytes left: a three-byte sequence", "\xF0\x9F\x98", {0x7D8}},
      {"continuation bytes are not validated", "\xC3\x41", {0xC1}},
      {"stray continuation byte", "\x80Z", {0x80, 0x5A}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.bytes), c.codePoints) << c.what;
  }
}
