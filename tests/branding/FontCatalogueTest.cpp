// Catalogue building (built-in entries, folder scan rules, collections, order, duplicates) and
// selection by the "Font" value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "EmbeddedFonts.h"
#include "FontCatalogue.h"
#include "FontFileScan.h"
#include "FontFiles.h"

using namespace test_fonts;

using namespace brand;

namespace {

// Checks how a catalogue is built and how an entry is picked from it. Most tests write small
// synthetic fonts into temporary folders, pass those folders to FontCatalogue::Build and compare
// the resulting names. The built-in entries come first in a fixed order, so scanned fonts are
// checked from index kBuiltIns onwards. Checks that need real installed fonts look for DejaVu on
// disk and skip when it is absent.
const char* const kBuiltInNames[] = {"Built-in Pixel",
                                     "Anton (Qor)",
                                     "Oswald (Qor)",
                                     "Bebas Neue (Qor)",
                                     "Be Vietnam Pro Black (Qor)",
                                     "Archivo Black (Qor)",
                                     "Share Tech Mono (Qor)",
                                     "VT323 (Qor)",
                                     "Press Start 2P (Qor)"};
constexpr std::size_t kBuiltIns = 9;

// Collects the names from index `from` to the end. A start at or past the end gives an empty list,
// so missing entries show up as a list mismatch and not as a bad access.
std::vector<std::string> Names(const std::vector<FontEntry>& entries, std::size_t from) {
  std::vector<std::string> names;
  for (std::size_t i = from; i < entries.size(); ++i) names.push_back(entries[i].name);
  return names;
}

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

// Runs once with no folders at all and once with an empty folder plus a path that does not exist.
// Both must give the same nine entries, so a missing folder counts as one without fonts.
TEST(FontCatalogue, WithoutInstalledFontsHoldsTheNineBuiltIns) {
  const TempFolder empty;
  for (const std::vector<std::string>& folders :
       {std::vector<std::string>{}, {empty.path().string(), (empty.path() / "missing").string()}}) {
    const std::vector<FontEntry> entries = FontCatalogue::Build(folders);
    ASSERT_EQ(entries.size(), kBuiltIns);
    EXPECT_EQ(Names(entries, 0),
              std::vector<std::string>(std::begin(kBuiltInNames), std::end(kBuiltInNames)));
    EXPECT_TRUE(entries[0].IsPixelFont());
    // Entry 0 is the pixel font and has no embedded file, so entry i matches embedded font i - 1.
    // Comparing the data pointers shows that the entry refers to the embedded bytes themselves and
    // holds no copy.
    for (std::size_t i = 1; i < kBuiltIns; ++i) {
      EXPECT_FALSE(entries[i].IsPixelFont());
      EXPECT_EQ(entries[i].data, EmbeddedFonts()[i - 1].data);
      EXPECT_EQ(entries[i].size, EmbeddedFonts()[i - 1].size);
      EXPECT_TRUE(entries[i].path.empty());
    }
  }
}

TEST(FontCatalogue, ScansFoldersByTheRules) {
  const TempFolder folder, second;
  const std::string zeta = SingleFont(FamilyStyleTable(u"Zeta", u"Regular"));
  // The upper-case extension must be accepted. The same font also goes into the second folder
  // under another file name, and "Zeta" must still be listed once, since duplicates are judged by
  // font name.
  folder.Write("b.TTF", zeta);
  second.Write("dup.otf", zeta);
  folder.Write("a.ttf", SingleFont(FamilyStyleTable(u"Alpha", u"Bold Italic")));
  folder.Write("typo.ttf", SingleFont(FamilyStyleTable(u"G Light", u"Regular", u"G", u"Light")));
  // The typographic names win over IDs 1 and 2: family "H" with style "Book" lists as "H", where
  // the plain names would give "H Book". "Book" is dropped from the name just as "Regular" is.
  folder.Write("book.otf", SingleFont(FamilyStyleTable(u"H Book", u"Regular", u"H", u"Book")));
  folder.Write("ignored.woff", SingleFont(FamilyStyleTable(u"Woff", u"Regular")));
  folder.Write("ignored.ttf.bak", SingleFont(FamilyStyleTable(u"Backup", u"Regular")));
  // A file name that is only an extension is skipped, and so is a font whose family name starts
  // with a dot, whatever its file is called.
  folder.Write(".ttf", SingleFont(FamilyStyleTable(u"NoStem", u"Regular")));
  folder.Write("hidden.ttf", SingleFont(FamilyStyleTable(u".Hidden", u"Regular")));
  // Four bytes carry the collection signature but no header after it, so the file adds no entry.
  folder.Write("short.ttf", "ttcf");
  // A file three folders below the scanned one is found; one four folders below is not.
  folder.Write("l1/l2/l3/deep.ttf", SingleFont(FamilyStyleTable(u"Deep", u"Regular")));
  folder.Write("l1/l2/l3/l4/deeper.ttf", SingleFont(FamilyStyleTable(u"Deeper", u"Regular")));
  std::vector<std::string> tables;
  // Twelve faces, "Face A" to "Face L", go into one collection, but only the first eight may be
  // listed.
  for (int i = 0; i < 12; ++i) {
    tables.push_back(FamilyStyleTable(u"Face " + std::u16string(1, u'A' + i), u"Regular"));
  }
  const std::string collection = folder.Write("coll.ttc", Collection(tables));

  const std::vector<FontEntry> entries =
      FontCatalogue::Build({folder.path().string(), second.path().string()});
  EXPECT_EQ(Names(entries, kBuiltIns),
            (std::vector<std::string>{"Alpha Bold Italic", "Deep", "Face A", "Face B", "Face C", "Face D",
                                      "Face E", "Face F", "Face G", "Face H", "G Light", "H", "Zeta"}));
  // "Alpha Bold Italic" and "Deep" sort before the faces, so "Face A" is at index 9 + 2 = 11. The
  // faces share one path and differ in faceIndex; data is null because the font comes from a file.
  for (std::size_t i = 0; i < 8; ++i) {
    const FontEntry& face = entries[kBuiltIns + 2 + i];
    EXPECT_EQ(face.path, collection);
    EXPECT_EQ(face.faceIndex, static_cast<int32_t>(i));
    EXPECT_EQ(face.data, nullptr);
  }
}

// The 702 scanned names compete for the 691 places left after the built-ins. "F" sorts before
// "F000", so the places go to "F" and F000 to F689. Lower-case "a" sorts after every "F" name in
// byte order and falls off the end; ignoring case would put it first.
TEST(FontCatalogue, SortsAsBytesAndStopsAt700Entries) {
  const TempFolder folder;
  std::vector<std::string> tables;
  for (int i = 0; i < 700; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", i);
    // The four ASCII characters widen one by one to UTF-16. The empty style must leave no trailing
    // space in the listed name.
    folder.Write(std::string(name) + ".ttf",
                 SingleFont(FamilyStyleTable(std::u16string(name, name + 4), u"")));
  }
  folder.Write("lower.ttf", SingleFont(FamilyStyleTable(u"a", u"")));
  folder.Write("prefix.ttf", SingleFont(FamilyStyleTable(u"F", u"")));
  const std::vector<FontEntry> entries = FontCatalogue::Build({folder.path().string()});
  ASSERT_EQ(entries.size(), FontCatalogue::kMaxEntries);
  EXPECT_EQ(entries[kBuiltIns].name, "F");
  EXPECT_EQ(entries[kBuiltIns + 1].name, "F000");
  EXPECT_EQ(entries.back().name, "F689");
}

TEST(FontCatalogue, ProcessCatalogueListsInstalledFonts) {
  const std::vector<FontEntry>& entries = FontCatalogue::Entries();
  // Equal addresses show that repeated calls return the same catalogue object.
  EXPECT_EQ(&entries, &FontCatalogue::Entries());
  ASSERT_GE(entries.size(), kBuiltIns);
  EXPECT_EQ(Names(std::vector<FontEntry>(entries.begin(), entries.begin() + kBuiltIns), 0),
            std::vector<std::string>(std::begin(kBuiltInNames), std::end(kBuiltInNames)));
  // The skip comes after the built-in checks, so those still run on machines without the fonts.
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu fonts are not installed";
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [](const FontEntry& e) { return e.name == "DejaVu Sans"; });
  EXPECT_NE(found, entries.end());
}

TEST(FontFileScan, ReadsRealFontNames) {
  // The embedded fonts, written out, list under their family names.
  const TempFolder folder;
  // Each round overwrites the same file and starts with an empty list, so exactly one entry must
  // come back.
  for (const EmbeddedFont& font : EmbeddedFonts()) {
    std::vector<FontEntry> found;
    ScanFontFile(folder.Write("font.ttf", std::string(reinterpret_cast<const char*>(font.data), font.size)),
                 found);
    ASSERT_EQ(found.size(), 1u) << font.family;
    EXPECT_EQ(found[0].name, font.family);
  }
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu fonts are not installed";
  // ScanFontFile appends to the list it is given, so two calls leave two entries in call order.
  std::vector<FontEntry> dejavu;
  ScanFontFile(kDejaVuSans, dejavu);
  ScanFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", dejavu);
  ASSERT_EQ(dejavu.size(), 2u);
  EXPECT_EQ(dejavu[0].name, "DejaVu Sans");
  EXPECT_EQ(dejavu[1].name, "DejaVu Sans Bold");
}

TEST(FontCatalogue, SelectionFromTheFontValue) {
  std::vector<FontEntry> catalogue = FontCatalogue::Build({});
  // Three extra entries bring the catalogue to twelve, with 11 as the last index.
  for (int i = 0; i < 3; ++i) catalogue.push_back({"Extra " + std::to_string(i), "/x.ttf", 0, nullptr, 0});
  struct Case {
    std::optional<double> value;
    std::size_t index;
  };
  // The value is rounded to the nearest index, halves away from zero, then held within the
  // catalogue: 10.5 gives 11, -0.5 and -3.0 give 0, and 100000 gives 11. No value selects entry 0.
  const Case cases[] = {{std::nullopt, 0}, {8.4, 8},  {8.6, 9},   {-3.0, 0}, {100000.0, 11},
                        {0.5, 1},          {-0.5, 0}, {10.5, 11}, {0.0, 0}};
  for (const Case& c : cases) {
    // Comparing addresses shows that the selection refers to an element of this catalogue. In a
    // failure message, -99 stands for an absent value.
    EXPECT_EQ(&SelectFontEntry(catalogue, c.value), &catalogue[c.index]) << c.value.value_or(-99);
  }
}
