// Font-file scanning: reads only the header, table directory and naming table of each face.
#include "FontFileScan.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "BigEndian.h"
#include "FileAccess.h"
#include "NameTable.h"
#include "Platform.h"

namespace brand {

namespace {

// Turns folders and font files into catalogue entries without reading any outlines. The folder
// walk filters names by extension and passes each match to the file scan, which finds where the
// table directory of each face starts. The face reader then follows that directory to the naming
// table and builds the display name. A failed read or a value out of range ends in an early return
// or an empty name, and a face without a name adds no entry.
constexpr int kMaxDepth = 4;
constexpr std::size_t kMaxCollected = 4000;
constexpr int64_t kMaxFileBytes = 64LL * 1024 * 1024;
constexpr uint32_t kMaxCollectionFaces = 8;
constexpr uint16_t kMaxTables = 80;
constexpr uint32_t kMaxNameTableBytes = 1024 * 1024;
constexpr std::size_t kTableRecordBytes = 16;

bool HasFontExtension(const std::string& name) {
  // A name that is nothing but an extension, such as ".ttf", is refused as well.
  if (name.size() <= 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// The display name of the face whose table directory starts at `offset`; empty when not listed.
std::string FaceNameAt(FILE* f, uint32_t offset) {
  unsigned char header[12];
  if (!ReadFileAt(f, offset, header, sizeof header)) return {};
  const uint16_t tables = Be16(header + 4);
  if (tables < 1 || tables > kMaxTables) return {};
  std::vector<unsigned char> records(tables * kTableRecordBytes);
  // Reads on from the header: the records follow its 12 bytes directly, so no other read may come
  // between.
  if (std::fread(records.data(), 1, records.size(), f) != records.size()) return {};
  uint32_t nameOffset = 0, nameLength = 0;
  for (std::size_t at = 0; at < records.size(); at += kTableRecordBytes) {
    if (records[at] == 'n' && records[at + 1] == 'a' && records[at + 2] == 'm' && records[at + 3] == 'e') {
      // The offset counts from the start of the file, also inside a collection, so the face's own
      // offset is not added.
      nameOffset = Be32(&records[at + 8]);
      nameLength = Be32(&records[at + 12]);
    }
  }
  // A length still 0 also means that the directory has no naming table.
  if (nameLength == 0 || nameLength > kMaxNameTableBytes) return {};
  std::vector<unsigned char> table(nameLength);
  if (!ReadFileAt(f, nameOffset, table.data(), table.size())) return {};
  return FaceDisplayName(ReadFaceNames(table.data(), table.size()));
}

void ScanFolder(const std::string& folder, int depth, std::vector<FontEntry>& list) {
  // The starting folder has depth 0, so depths 0 to 3 are listed; the limit also ends a cycle of
  // directory links.
  if (depth == kMaxDepth || list.size() > kMaxCollected) return;
  std::string prefix = folder;
  if (prefix.empty() || prefix.back() != platform::PathSeparator()) prefix += platform::PathSeparator();
  platform::ListDirectory(folder, [&](const platform::DirEntry& entry) {
    if (entry.isDirectory) {
      ScanFolder(prefix + entry.name, depth + 1, list);
    } else if (HasFontExtension(entry.name)) {
      ScanFontFile(prefix + entry.name, list);
    }
  });
}

}  // namespace

void ScanFontFile(const std::string& path, std::vector<FontEntry>& list) {
  const FileHandle f = OpenRegularFile(path);
  if (!f) return;
  const int64_t size = OpenFileSize(f.get());
  if (size < 0 || size > kMaxFileBytes) return;
  unsigned char header[12];
  if (!ReadFileAt(f.get(), 0, header, sizeof header)) return;

  std::vector<uint32_t> faceOffsets{0};
  if (header[0] == 't' && header[1] == 't' && header[2] == 'c' && header[3] == 'f') {
    const uint32_t count = std::min(Be32(header + 8), kMaxCollectionFaces);
    std::vector<unsigned char> offsets(count * 4);
    // Dropping the default offset 0 makes a collection with a cut-off offset list add no faces.
    faceOffsets.clear();
    if (std::fread(offsets.data(), 1, offsets.size(), f.get()) == offsets.size()) {
      for (uint32_t i = 0; i < count; ++i) faceOffsets.push_back(Be32(&offsets[i * 4]));
    }
  }
  for (std::size_t face = 0; face < faceOffsets.size(); ++face) {
    std::string name = FaceNameAt(f.get(), faceOffsets[face]);
    // The index is the position in the file, not in the list: if face 1 has no name, faces 0 and 2
    // keep those numbers.
    if (!name.empty()) list.push_back({name, path, static_cast<int32_t>(face), nullptr, 0});
  }
}

void ScanFontFolder(const std::string& folder, std::vector<FontEntry>& list) { ScanFolder(folder, 0, list); }

}  // namespace brand
