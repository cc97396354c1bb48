// Naming-table reader: platform scores, name precedence, string decoding, bounds, display names.
#include <gtest/gtest.h>

#include "FontFiles.h"
#include "NameTable.h"

using namespace test_fonts;

using namespace brand;

namespace {

// Builds name tables in memory from lists of records, parses them with ReadFaceNames and compares
// the family and style that come back. A record holds platform, encoding, language, name id and
// string bytes, and the helpers preset the first three so that a case varies only the id and the
// text. Cut or altered copies of a table check the bounds. The last test needs no table and passes
// FaceNames straight to FaceDisplayName.
FaceNames Read(const std::string& table) {
  return ReadFaceNames(reinterpret_cast<const unsigned char*>(table.data()), table.size());
}

// Platform 1 with encoding 0 is Mac Roman, one byte per character, so the text goes in
// unconverted.
NameRecord Mac(uint16_t nameId, const std::string& text) { return {1, 0, 0, nameId, text}; }
NameRecord Unicode(uint16_t nameId, const std::u16string& text) { return {0, 3, 0, nameId, Utf16Be(text)}; }
NameRecord WindowsGerman(uint16_t nameId, const std::u16string& text) {
  return {3, 1, 0x0407, nameId, Utf16Be(text)};
}

}  // namespace

TEST(NameTable, HighestScoringFirstNonEmptyStringWins) {
  struct Case {
    const char* what;
    std::vector<NameRecord> records;
    const char* family;
  };
  // Record order matters: where a higher score must win, the winner stands second, and where
  // scores tie it stands first. In the last case U+1F600 is the surrogate pair D83D DE00, and each
  // half becomes its own three bytes, ED A0 BD and ED B8 80.
  const Case cases[] = {
      {"Windows en-US beats an earlier Mac name", {Mac(1, "MacName"), WindowsName(1, u"WinName")}, "WinName"},
      {"Windows en-US beats an earlier Unicode name", {Unicode(1, u"Uni"), WindowsName(1, u"Win")}, "Win"},
      {"Unicode beats Mac", {Mac(1, "MacName"), Unicode(1, u"Uni")}, "Uni"},
      {"other Windows language scores as Unicode", {WindowsGerman(1, u"De"), Unicode(1, u"Uni")}, "De"},
      {"equal score keeps the first", {WindowsName(1, u"First"), WindowsName(1, u"Second")}, "First"},
      {"empty string is skipped", {WindowsName(1, u""), Mac(1, "Mac")}, "Mac"},
      {"Mac non-Roman encoding ignored", {{1, 1, 0, 1, "Kanji"}, Mac(1, "Roman")}, "Roman"},
      {"other platforms ignored", {{2, 0, 0, 1, "ISO"}}, ""},
      {"Mac bytes from 0x80 show as ?", {Mac(1, "Caf\x8e")}, "Caf?"},
      {"UTF-16 to UTF-8 one unit at a time",
       {WindowsName(1, u"\u00e9\u4e2d\U0001F600")},
       "\xC3\xA9\xE4\xB8\xAD\xED\xA0\xBD\xED\xB8\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(NameTable(c.records)).family, c.family) << c.what;
  }
}

TEST(NameTable, TypographicNamesReplaceFamilyAndStyle) {
  const FaceNames names = Read(FamilyStyleTable(u"G Light", u"Regular", u"G", u"Light"));
  EXPECT_EQ(names.family, "G");
  EXPECT_EQ(names.style, "Light");
  const FaceNames plain = Read(FamilyStyleTable(u"F", u"Bold"));
  EXPECT_EQ(plain.family, "F");
  EXPECT_EQ(plain.style, "Bold");
}

TEST(NameTable, StaysInsideTheTable) {
  std::string table = NameTable({WindowsName(1, u"Family"), WindowsName(2, u"Bold")});
  // A string running past the end is skipped; the record before it still counts.
  std::string truncated = table.substr(0, table.size() - 2);
  FaceNames names = Read(truncated);
  // The cut takes the last UTF-16 unit of "Bold", so only the style is lost.
  EXPECT_EQ(names.family, "Family");
  EXPECT_EQ(names.style, "");
  // A record count larger than the records present reads only whole records.
  std::string overcounted = table;
  // The record count is a big-endian 16-bit field in bytes 2 and 3, so setting its low byte claims
  // 50 records where two exist.
  overcounted[3] = 50;
  EXPECT_EQ(Read(overcounted).family, "Family");
  // 17 bytes or fewer: nothing is read.
  EXPECT_EQ(Read(NameTable({Mac(1, "ab")}).substr(0, 17)).family, "");
  // A header takes 6 bytes and a record 12, so no name fits in under 18.
  EXPECT_EQ(Read(NameTable({})).family, "");
}

TEST(NameTable, DisplayName) {
  struct Case {
    FaceNames names;
    const char* display;
  };
  const Case cases[] = {
      {{"F", "Regular"}, "F"},
      {{"F", "Book"}, "F"},
      {{"F", ""}, "F"},
      {{"F", "Bold Italic"}, "F Bold Italic"},
      {{".Hidden", "Regular"}, ""},
      {{"", "Bold"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FaceDisplayName(c.names), c.display) << c.names.family << "/" << c.names.style;
  }
}
