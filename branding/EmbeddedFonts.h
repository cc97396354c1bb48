// The eight open TrueType fonts carried in the library's read-only data, in catalogue order.
#pragma once

#include <array>
#include <cstddef>

namespace brand {

struct EmbeddedFont {
  const char* family;         // family name; the catalogue shows it followed by " (Qor)"
  const unsigned char* data;  // complete font file
  std::size_t size;           // bytes of the font file
};

constexpr std::size_t kEmbeddedFontCount = 8;
// "Be Vietnam Pro Black": also draws the characters the selected font lacks.
constexpr std::size_t kFallbackFontIndex = 3;

const std::array<EmbeddedFont, kEmbeddedFontCount>& EmbeddedFonts();

}  // namespace brand
