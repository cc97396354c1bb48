// Small synthetic font files for the tests: naming tables, single fonts and collections, plus a
// temporary folder to put them in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_fonts {

struct NameRecord {
  uint16_t platform;
  uint16_t encoding;
  uint16_t language;
  uint16_t nameId;
  std::string bytes;  // the stored string, already encoded
};

// UTF-16 big-endian bytes of a string.
std::string Utf16Be(const std::u16string& text);

// A Windows US-English record (platform 3, encoding 1, language 0x0409).
NameRecord WindowsName(uint16_t nameId, const std::u16string& text);

// A naming table (format 0) holding the records in order.
std::string NameTable(const std::vector<NameRecord>& records);

// A naming table with family (ID 1) and style (ID 2) names, plus typographic names when given.
std::string FamilyStyleTable(const std::u16string& family, const std::u16string& style,
                             const std::u16string& typoFamily = u"", const std::u16string& typoStyle = u"");

// An sfnt font holding only the naming table; `base` is its offset inside the file.
std::string SingleFont(const std::string& nameTable, uint32_t base = 0);

// A "ttcf" collection of fonts, each holding only its naming table.
std::string Collection(const std::vector<std::string>& nameTables);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  // Writes a file (creating its folders) and returns its path.
  std::string Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace test_fonts
