// Damaged font files, built from an embedded font by cutting or rewriting the structures
// stb_truetype follows: each one fails to load (ok false) instead of being read out of range.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EmbeddedFonts.h"
#include "GlyphCache.h"
#include "LoadedFont.h"
#include "TrueTypeLineRasteriser.h"

using namespace brand;

namespace {

// Damages copies of a working font and checks that loading refuses them. The helpers read and
// write big-endian fields in a byte string, find a table through the font's directory, and locate
// glyph data through loca. Each case changes a field or cuts the file, and Loads reports whether
// SetUpLoadedFont accepted the result. The embedded fonts go through Loads unchanged as well, so
// checks that are too strict also show up.
uint32_t Get16(const std::string& f, std::size_t at) { return uint8_t(f[at]) << 8 | uint8_t(f[at + 1]); }
uint32_t Get32(const std::string& f, std::size_t at) { return Get16(f, at) << 16 | Get16(f, at + 2); }
void Put16(std::string& f, std::size_t at, uint32_t v) {
  f[at] = char(v >> 8);
  f[at + 1] = char(v);
}
void Put32(std::string& f, std::size_t at, uint32_t v) {
  Put16(f, at, v >> 16);
  Put16(f, at + 2, v & 0xFFFF);
}

// Where a table's directory record is, and the table's offset and length.
struct Record {
  std::size_t at = 0;
  uint32_t offset = 0, length = 0;
};
// The table count is at byte 4 and the 16-byte records start at byte 12, each with the tag first,
// the offset at +8 and the length at +12. A missing tag marks the test as failed and returns a
// zeroed record.
Record Find(const std::string& f, const char* tag) {
  for (uint32_t i = 0; i < Get16(f, 4); ++i) {
    const std::size_t at = 12 + 16 * i;
    if (f.compare(at, 4, tag) == 0) return {at, Get32(f, at + 8), Get32(f, at + 12)};
  }
  ADD_FAILURE() << "no table " << tag;
  return {};
}

std::string Embedded(std::size_t index) {
  const EmbeddedFont& e = EmbeddedFonts()[index];
  return std::string(reinterpret_cast<const char*>(e.data), e.size);
}

// The glyph data range of glyph g.
std::pair<uint32_t, uint32_t> GlyphRange(const std::string& f, uint32_t g) {
  // The field at byte 50 of head selects the loca format: 1 means 32-bit offsets, otherwise 16-bit
  // entries hold half the offset and are doubled.
  const bool longLoca = Get16(f, Find(f, "head").offset + 50) == 1;
  const Record loca = Find(f, "loca"), glyf = Find(f, "glyf");
  const auto at = [&](uint32_t i) {
    return glyf.offset + (longLoca ? Get32(f, loca.offset + 4 * i) : 2 * Get16(f, loca.offset + 2 * i));
  };
  // loca has one entry more than there are glyphs, so g + 1 is valid for the last glyph too. Equal
  // ends mean a glyph without data.
  return {at(g), at(g + 1)};
}

// The first composite glyphs of the font (at least `count` of them).
std::vector<uint32_t> Composites(const std::string& f, std::size_t count) {
  std::vector<uint32_t> found;
  const uint32_t glyphs = Get16(f, Find(f, "maxp").offset + 4);
  for (uint32_t g = 0; g < glyphs && found.size() < count; ++g) {
    const auto [begin, end] = GlyphRange(f, g);
    // Glyph data begins with a signed contour count, negative for a composite. Empty glyphs must
    // be skipped first, because the bytes at their start belong to another glyph.
    if (end > begin && int16_t(Get16(f, begin)) < 0) found.push_back(g);
  }
  EXPECT_EQ(found.size(), count);
  return found;
}

bool Loads(const std::string& bytes, int face = 0) {
  LoadedFont font;
  SetUpLoadedFont(font, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), face);
  if (font.ok) {
    // A font that loads must also draw without faults.
    GlyphCache glyphs;
    LineBitmap bitmap;
    // The text has pairs that are often kerned, such as "AV", and two accented letters (U+00E9 and
    // U+1EC7), which fonts often build as composites. The bitmap is not examined; drawing only has
    // to complete.
    RasteriseLoadedLine(font, nullptr, "AVAWAY \xC3\xA9\xE1\xBB\x87", 52, glyphs, bitmap);
  }
  return font.ok;
}

TEST(HostileFont, DamagedFilesDoNotLoad) {
  const std::string good = Embedded(0);  // Anton: composite glyphs (accented letters) and GPOS
  // The undamaged copy must load first, or the refusals below would prove nothing.
  ASSERT_TRUE(Loads(good));
  struct Case {
    const char* what;
    std::function<std::string()> make;
  };
  const Case cases[] = {
      {"zero bytes", [] { return std::string(); }},
      {"header only", [&] { return good.substr(0, 11); }},
      {"cut in the table directory", [&] { return good.substr(0, 12 + 16 * 3); }},
      {"cut at a third", [&] { return good.substr(0, good.size() / 3); }},
      {"cut at a half", [&] { return good.substr(0, good.size() / 2); }},
      {"one byte short", [&] { return good.substr(0, good.size() - 1); }},
      {"a table past the end",
       [&] {
         std::string f = good;
         // The length in the directory becomes the whole file size. As glyf does not start at byte
         // 0, its end then lies past the file.
         Put32(f, Find(f, "glyf").at + 12, uint32_t(f.size()));
         return f;
       }},
      {"a loca offset past glyf",
       [&] {
         std::string f = good;
         const bool longLoca = Get16(f, Find(f, "head").offset + 50) == 1;
         const Record loca = Find(f, "loca");
         const uint32_t glyphs = Get16(f, Find(f, "maxp").offset + 4);
         // The entry at index `glyphs` is the end of the last glyph. The long form is set 64 bytes
         // past the length of glyf, the short form to the largest value it can hold.
         if (longLoca)
           Put32(f, loca.offset + 4 * glyphs, Find(f, "glyf").length + 64);
         else
           Put16(f, loca.offset + 2 * glyphs, 0xFFFF);
         return f;
       }},
      {"a huge glyph count",
       [&] {
         std::string f = good;
         // With 65535 glyphs claimed, loca would need 65536 entries, far more than the table
         // holds.
         Put16(f, Find(f, "maxp").offset + 4, 0xFFFF);
         return f;
       }},
      {"an hmtx shorter than its metrics",
       [&] {
         std::string f = good;
         // Four bytes hold a single advance and side bearing pair, fewer than hhea announces.
         Put32(f, Find(f, "hmtx").at + 12, 4);
         return f;
       }},
      {"no line height",
       [&] {
         std::string f = good;
         // Copies the ascent (+4) over the descent (+6), so their difference is zero. Scaling to a
         // pixel height divides by that difference.
         Put16(f, Find(f, "hhea").offset + 6, Get16(f, Find(f, "hhea").offset + 4));
         return f;
       }},
      {"a cmap subtable past the table",
       [&] {
         std::string f = good;
         const Record cmap = Find(f, "cmap");
         // Encoding records are 8 bytes each and start at byte 4, with the subtable offset in
         // their second half. All are redirected, so it does not matter which one the loader
         // picks.
         for (uint32_t i = 0; i < Get16(f, cmap.offset + 2); ++i) Put32(f, cmap.offset + 8 + 8 * i, cmap.length + 100);
         return f;
       }},
      {"a collection with a bad face offset",
       [&] { return std::string("ttcf\0\1\0\0\0\0\0\1\x7f\xff\xff\xf0", 16) + good; }},
      {"a composite glyph that references itself",
       [&] {
         std::string f = good;
         const uint32_t g = Composites(f, 1)[0];
         // After the 10-byte glyph header come the first component's flags and, at byte 12, its
         // glyph index. Pointing it back at g makes a cycle that would never end if followed.
         Put16(f, GlyphRange(f, g).first + 12, g);
         return f;
       }},
      {"two composite glyphs that reference each other",
       [&] {
         std::string f = good;
         const std::vector<uint32_t> g = Composites(f, 2);
         // Neither glyph names itself here, so a check for direct self-reference alone would miss
         // this cycle.
         Put16(f, GlyphRange(f, g[0]).first + 12, g[1]);
         Put16(f, GlyphRange(f, g[1]).first + 12, g[0]);
         return f;
       }},
      {"a contour ending past the glyph's points",
       [&] {
         std::string f = good;
         const uint32_t glyphs = Get16(f, Find(f, "maxp").offset + 4);
         for (uint32_t g = 0; g < glyphs; ++g) {
           const auto [begin, end] = GlyphRange(f, g);
           if (end > begin && int16_t(Get16(f, begin)) > 0) {
             // The contour end points follow the 10-byte header, and the last one sets the point
             // count: with three contours it is at byte 14. 0xFFF0 claims 65521 points, more than
             // the glyph's data describes. Changing the first simple glyph is enough, so the loop
             // stops there.
             Put16(f, begin + 10 + 2 * (Get16(f, begin) - 1), 0xFFF0);
             break;
           }
         }
         return f;
       }},
  };
  for (const Case& c : cases) EXPECT_FALSE(Loads(c.make())) << c.what;
  // Face 1 of a single font, and a negative face.
  EXPECT_FALSE(Loads(good, 1));
  EXPECT_FALSE(Loads(good, -1));
}

TEST(HostileFont, EveryEmbeddedFontPassesTheChecks) {
  for (std::size_t i = 0; i < kEmbeddedFontCount; ++i) EXPECT_TRUE(Loads(Embedded(i))) << EmbeddedFonts()[i].family;
}

}  // namespace
