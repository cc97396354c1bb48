// Font loading through the process-wide cache: embedded fonts, files on disk, faces, failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "EmbeddedFonts.h"
#include "FontCatalogue.h"
#include "FontFiles.h"
#include "LoadedFont.h"

using namespace brand;
using namespace test_fonts;

TEST(LoadedFont, EmbeddedFontsLoadOnceWithoutCopying) {
  // Byte sizes of the carried releases; the fetched ones may differ by a few percent.
  const std::size_t listedSizes[] = {170812, 172088, 61400, 142612, 90988, 43272, 153116, 118204};
  const std::vector<FontEntry> catalogue = FontCatalogue::Build({});
  for (std::size_t i = 1; i <= kEmbeddedFontCount; ++i) {
    const FontEntry& entry = catalogue[i];
    EXPECT_NEAR(static_cast<double>(entry.size), listedSizes[i - 1], 0.5 * listedSizes[i - 1]) << entry.name;
    const LoadedFont& font = LoadFont(entry);
    EXPECT_TRUE(font.ok) << entry.name;
    EXPECT_EQ(font.bytes, entry.data);
    EXPECT_TRUE(font.ownedBytes.empty());
    // A second instance selecting the same entry gets the same loaded font.
    FontEntry again = entry;
    EXPECT_EQ(&LoadFont(again), &font);
  }
}

TEST(LoadedFont, FailuresAreCached) {
  const TempFolder folder;
  const std::string damaged =
      folder.Write("damaged.ttf", SingleFont(FamilyStyleTable(u"Broken", u"Regular")));
  const std::string tiny = folder.Write("tiny.ttf", "ttc");
  const std::string empty = folder.Write("empty.ttf", "");
  for (const std::string& path : {damaged, tiny, empty, (folder.path() / "missing.ttf").string()}) {
    const FontEntry entry{"X", path, 0, nullptr, 0};
    const LoadedFont& font = LoadFont(entry);
    EXPECT_FALSE(font.ok) << path;
    EXPECT_EQ(&LoadFont(entry), &font) << path;
  }
  // The failure stays cached even once a good file appears under the same path.
  const FontEntry missing{"X", (folder.path() / "missing.ttf").string(), 0, nullptr, 0};
  folder.Write("missing.ttf",
               std::string(reinterpret_cast<const char*>(EmbeddedFonts()[0].data), EmbeddedFonts()[0].size));
  EXPECT_FALSE(LoadFont(missing).ok);
}

TEST(LoadedFont, FileOnDiskByPathAndFace) {
  const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "DejaVu fonts are not installed";
  const LoadedFont& face0 = LoadFont({"DejaVu Sans", path, 0, nullptr, 0});
  EXPECT_TRUE(face0.ok);
  EXPECT_EQ(face0.ownedBytes.size(), std::filesystem::file_size(path));
  // A single-font file has only face 0; the key includes the face index.
  const LoadedFont& face1 = LoadFont({"DejaVu Sans", path, 1, nullptr, 0});
  EXPECT_FALSE(face1.ok);
  EXPECT_NE(&face0, &face1);
}

TEST(LoadedFont, CollectionFacesBelowTheCount) {
  // A one-face collection wrapping an embedded font: its table offsets move by the 16-byte header.
  std::string font(reinterpret_cast<const char*>(EmbeddedFonts()[6].data), EmbeddedFonts()[6].size);
  constexpr uint32_t kShift = 16;
  const int tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
  for (int t = 0; t < tables; ++t) {
    unsigned char* offset = reinterpret_cast<unsigned char*>(&font[12 + 16 * t + 8]);
    const uint32_t moved =
        (uint32_t{offset[0]} << 24 | uint32_t{offset[1]} << 16 | uint32_t{offset[2]} << 8 | offset[3]) +
        kShift;
    for (int b = 0; b < 4; ++b) offset[b] = static_cast<unsigned char>(moved >> (24 - 8 * b));
  }
  const std::string header("ttcf\x00\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x10", kShift);
  const TempFolder folder;
  const std::string path = folder.Write("one.ttc", header + font);
  EXPECT_TRUE(LoadFont({"X", path, 0, nullptr, 0}).ok);
  EXPECT_FALSE(LoadFont({"X", path, 1, nullptr, 0}).ok);
  EXPECT_FALSE(LoadFont({"X", path, -1, nullptr, 0}).ok);
}
