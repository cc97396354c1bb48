// Odd host values.
#include "OddValues.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "OddFiles.h"

namespace plugmain {

namespace {

// Copies the bit pattern unchanged, which a numeric conversion would not do, and avoids reading an
// integer through a float pointer.
float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Byte strings a UTF-8 decoder must survive, and caption markup in odd places.
const char* const kOddFragments[] = {
    "\xC0\xAF",             // overlong '/'
    "\xED\xA0\x80",         // encoded surrogate
    "\xF4\x90\x80\x80",     // beyond U+10FFFF
    "\x80\x80\x80",         // lone continuation bytes
    "\xE2\x82",             // cut sequence
    "\xEF\xBB\xBF",         // byte-order mark
    "\xFF\xFE\xFD",         // never valid
    "e\xCC\x81\xCC\x81\xCC\x81",  // stacked combining marks
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",  // right-to-left
    "\xF0\x9F\x98\x80\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88",  // emoji, joiner
    "%s%s%s%n%x%p%%%99999999d",
    "{TIME}{DATE}{TIME",
    "{{TIME}}{DATE}}",
    "{time}{Date}{TIME }{}",
    "|\r\n\r|\n\n|",
    "\t\v\f\x01\x1B[31m",
    "\xC3\xA9\xC3\xB1\xC3\xBC\xC3\x9F",  // accented Latin
    "\xE4\xB8\xAD\xE6\x96\x87",          // CJK
};

// Appends whole units, then cuts to exactly `length` bytes, so the last unit may be broken: a
// 3-byte character repeated to 1025 bytes ends with 2 bytes of its 342nd copy. `unit` must not be
// empty, or the loop would not end.
std::string Repeat(const std::string& unit, std::size_t length) {
  std::string s;
  s.reserve(length);
  while (s.size() < length) s += unit;
  s.resize(length);
  return s;
}

}  // namespace

// The first byte picks the case. Remainders 22 to 31 reach the default, so 10 of 32 picks give an
// ordinary value and the rest probe the edges. Renumbering cases changes what saved inputs replay.
float OddFloat(ByteReader& in, float min, float max) {
  const float inf = std::numeric_limits<float>::infinity();
  switch (in.U8() % 32) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return -std::numeric_limits<float>::quiet_NaN();
    case 2: return FromBits(0x7F800001u);  // signalling NaN
    case 3: return inf;
    case 4: return -inf;
    case 5: return FLT_MAX;
    case 6: return -FLT_MAX;
    case 7: return 1e30f;
    case 8: return -1e30f;
    case 9: return std::numeric_limits<float>::denorm_min();
    case 10: return -0.0f;
    case 11: return -1.0f;
    case 12: return 17.0f;
    case 13: return 1e9f;
    case 14: return min;
    case 15: return max;
    case 16: return min - 1.0f;
    case 17: return max + 1.0f;
    // The nearest float above the range, and below it in the next case: the smallest overshoot a
    // range check has to notice.
    case 18: return std::nextafter(max, inf);
    case 19: return std::nextafter(min, -inf);
    case 20: return in.F32();
    case 21: return float(in.U8());
    // Maps a byte linearly with both ends included: for a range of 1 to 5, byte 0 gives 1, byte 51
    // gives 1.8 and byte 255 gives 5.
    default: return min + (max - min) * float(in.U8()) / 255.0f;  // within the range
  }
}

// Some cases are absolute and others step from `last`, so one odd time can carry on: once `last`
// is NaN or infinite, the relative cases return the same kind of value.
double OddTime(ByteReader& in, double last) {
  const double inf = std::numeric_limits<double>::infinity();
  switch (in.U8() % 24) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return inf;
    case 2: return -inf;
    case 3: return 0.0;
    case 4: return -1.0;
    case 5: return -1e300;
    case 6: return 1e300;
    case 7: return 4095.999;
    case 8: return 4096.001;
    case 9: return std::numeric_limits<double>::denorm_min();
    case 10: return 9007199254740993.0;  // 2^53 + 1: steps below a float's reach
    case 11: return 9.3e18;
    case 12: return last - 5.0;  // the host's transport loops back
    case 13: return last + 10.0;
    case 14: return last;        // stands still
    case 15: return last + 1e-9;
    case 16: return in.F64();
    // Remainders 17 to 23 advance one frame at 60 per second. From a very large `last` the sum
    // rounds back to it: at 2^53 neighbouring doubles are 2 apart, so adding 1/60 leaves the time
    // standing still.
    default: return last + 1.0 / 60.0;
  }
}

ffgl::FFGLViewportStruct OddViewport(ByteReader& in) {
  static const ffgl::FFGLViewportStruct kTable[] = {
      {0, 0, 160, 90},         {0, 0, 0, 0},        {0, 0, 1, 1},
      {0, 0, 16, 1024},        {0, 0, 34, 1080},    {0, 0, 1920, 1080},
      {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1},
      {0, 0, 65536, 1},        {0, 0, 1, 65536},    {5, 7, 100, 50},
      {0, 0, 3840, 2160},      {0, 0, 0x80000000u, 0x80000000u},
      {0, 0, 1000, 10},        {0, 0, 90, 160},
  };
  // One more choice than the table has rows: with 15 rows, pick 15 falls through to four raw
  // numbers.
  const std::size_t pick = in.Pick(std::size(kTable) + 1);
  if (pick < std::size(kTable)) return kTable[pick];
  // Braces fix the order of the four reads from left to right, so an input gives the same viewport
  // with every compiler.
  return {in.U32(), in.U32(), in.U32(), in.U32()};
}

// Builds the text in a std::string first, then copies it to its own block. Only case 0 leaves
// early, which keeps bytes_ null and makes Get() return null.
HostText::HostText(ByteReader& in) {
  std::string text;
  switch (in.U8() % 12) {
    case 0: return;  // no text: a null pointer
    case 1: break;   // empty
    case 2: text = in.Bytes(in.U8()); break;  // anything, NULs and broken UTF-8 included
    case 3: text = in.Bytes(in.U16() % 4096); break;
    case 4: {
      static const std::size_t kLengths[] = {300, 1025, 4096, 65535, 65537, 1 << 20};
      static const char* const kUnits[] = {"A", "{TIME}", "|", "\n", "W|", "\xE2\x96\x88"};
      text = Repeat(kUnits[in.Pick(std::size(kUnits))], kLengths[in.Pick(std::size(kLengths))]);
      break;
    }
    // Joins 1 to 8 fragments, each followed by 0 to 7 raw bytes, so a cut sequence or an open
    // token meets unpredictable neighbours.
    case 5:
    case 6: {
      const int pieces = 1 + in.U8() % 8;
      for (int i = 0; i < pieces; ++i) {
        text += kOddFragments[in.Pick(std::size(kOddFragments))];
        text += in.Bytes(in.U8() % 8);
      }
      break;
    }
    case 7:
    case 8:
    case 9: {
      // The first text that takes this branch creates the files on disk; later ones reuse the same
      // list.
      const std::vector<std::string>& paths = OddPaths();
      text = paths[in.Pick(paths.size())];
      break;
    }
    case 10: text = "CCTV 04|KAVORA"; break;
    default: text = "{TIME} " + in.Bytes(in.U8() % 32) + "|{DATE}"; break;
  }
  // One byte more than the text, so an empty text still gets a block holding just its NUL. Copying
  // by size instead of up to the first NUL keeps what follows an embedded one.
  bytes_ = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(bytes_.get(), text.data(), text.size());
  bytes_[text.size()] = '\0';
}

}  // namespace plugmain
