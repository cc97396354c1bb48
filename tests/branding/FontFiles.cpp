// Builders of synthetic font files for the tests.
#include "FontFiles.h"

#include <fstream>
#include <random>

namespace test_fonts {
namespace {

// Builds font files as byte strings, from the inside out: encoded text goes into name records,
// those into a naming table, that into a one-table font, and fonts into a collection. Numbers are
// appended big-endian by shifting, so the result does not depend on the host's byte order.
// TempFolder puts such bytes on disk for code that reads files.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 8 & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}

constexpr uint32_t kSfntHeaderBytes = 12;
constexpr uint32_t kTableRecordBytes = 16;

}  // namespace

std::string Utf16Be(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) Put16(out, u);
  return out;
}

NameRecord WindowsName(uint16_t nameId, const std::u16string& text) {
  return {3, 1, 0x0409, nameId, Utf16Be(text)};
}

std::string NameTable(const std::vector<NameRecord>& records) {
  std::string out, storage;
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(records.size()));
  // Strings start after the 6-byte header and the 12-byte records: with two records, at byte 30.
  Put16(out, static_cast<uint32_t>(6 + 12 * records.size()));
  for (const NameRecord& r : records) {
    Put16(out, r.platform);
    Put16(out, r.encoding);
    Put16(out, r.language);
    Put16(out, r.nameId);
    Put16(out, static_cast<uint32_t>(r.bytes.size()));
    // The offset counts from the start of the string storage, so it must be taken before this
    // string is appended.
    Put16(out, static_cast<uint32_t>(storage.size()));
    storage += r.bytes;
  }
  return out + storage;
}

std::string FamilyStyleTable(const std::u16string& family, const std::u16string& style,
                             const std::u16string& typoFamily, const std::u16string& typoStyle) {
  std::vector<NameRecord> records = {WindowsName(1, family), WindowsName(2, style)};
  if (!typoFamily.empty()) records.push_back(WindowsName(16, typoFamily));
  if (!typoStyle.empty()) records.push_back(WindowsName(17, typoStyle));
  return NameTable(records);
}

std::string SingleFont(const std::string& nameTable, uint32_t base) {
  std::string out;
  Put32(out, 0x00010000);
  Put16(out, 1);
  // These three search fields follow from the table count: for one table they are 16, 0 and 0.
  Put16(out, 16);
  Put16(out, 0);
  Put16(out, 0);
  out += "name";
  Put32(out, 0);
  // Table offsets count from the start of the file, not of the font, so a font inside a collection
  // needs its base added. With base 0 the table starts at 28.
  Put32(out, base + kSfntHeaderBytes + kTableRecordBytes);
  Put32(out, static_cast<uint32_t>(nameTable.size()));
  return out + nameTable;
}

std::string Collection(const std::vector<std::string>& nameTables) {
  std::string header = "ttcf";
  Put32(header, 0x00010000);
  Put32(header, static_cast<uint32_t>(nameTables.size()));
  std::string faces;
  // The first font follows the 12-byte header and one 4-byte offset per face: byte 60 for twelve
  // faces.
  const uint32_t first = static_cast<uint32_t>(12 + 4 * nameTables.size());
  for (const std::string& table : nameTables) {
    const uint32_t base = first + static_cast<uint32_t>(faces.size());
    Put32(header, base);
    faces += SingleFont(table, base);
  }
  return header + faces;
}

TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() / ("qor-fonts-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the file can be read once the
  // path is returned.
  std::ofstream(file, std::ios::binary) << bytes;
  return file.string();
}

}  // namespace test_fonts
