// Reading family and style names from a font's naming table ("name"), as plain functions over bytes.
#pragma once

#include <cstddef>
#include <string>

namespace brand {

struct FaceNames {
  std::string family;  // typographic family (name ID 16) when present, else family (ID 1); UTF-8
  std::string style;   // typographic style (ID 17) when present, else style (ID 2); UTF-8
};

// Picks the family and style names from the bytes of one naming table. Windows US-English
// strings beat other Unicode/Windows strings, which beat Macintosh Roman strings.
FaceNames ReadFaceNames(const unsigned char* table, std::size_t size);

// The catalogue name of a face: the family, followed by a space and the style unless the style is
// empty, "Regular" or "Book". Empty when the face is not listed (no family, or one starting with ".").
std::string FaceDisplayName(const FaceNames& names);

}  // namespace brand
