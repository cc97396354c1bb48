// Reading untrusted files: sizes, offset reads and whole-file reads over OpenRegularFile.
#include "FileAccess.h"

namespace brand {

// Reads files through C streams; ReadWholeFile opens the file, measures it with OpenFileSize,
// which leaves the position at the start, and then reads it in one call.
int64_t OpenFileSize(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return int64_t(size);
}

bool ReadFileAt(FILE* file, uint64_t offset, unsigned char* out, std::size_t bytes) {
  // long has 32 bits on Windows, so a larger offset would not survive the cast below.
  if (offset > uint64_t(INT32_MAX)) return false;
  return std::fseek(file, long(offset), SEEK_SET) == 0 && std::fread(out, 1, bytes, file) == bytes;
}

bool ReadWholeFile(const std::string& utf8Path, int64_t maxBytes, std::vector<unsigned char>& bytes) {
  bytes.clear();
  const FileHandle file = OpenRegularFile(utf8Path);
  if (!file) return false;
  const int64_t size = OpenFileSize(file.get());
  // Checked before the resize, so an oversized file allocates nothing.
  if (size < 1 || size > maxBytes) return false;
  bytes.resize(std::size_t(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace brand
