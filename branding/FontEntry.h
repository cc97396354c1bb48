// One entry of the caption font catalogue: the pixel font, an embedded font or a font file on disk.
#pragma once

#include <cstdint>
#include <string>

namespace brand {

struct FontEntry {
  std::string name;                     // display name, the option text of "Font" (UTF-8)
  std::string path;                     // font file on disk; empty for built-in and embedded fonts
  int32_t faceIndex = 0;                // face inside a collection file
  const unsigned char* data = nullptr;  // embedded font file; null otherwise
  uint64_t size = 0;                    // bytes of the embedded font file

  // Neither data nor a path: the built-in 5x7 pixel font.
  bool IsPixelFont() const { return data == nullptr && path.empty(); }
};

}  // namespace brand
