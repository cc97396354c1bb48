// What one caption may cost: the limits that keep a hostile or pasted text from stalling a frame
// or allocating without bound. Captions of ordinary length are well inside them.
#pragma once

#include <cstddef>

namespace brand {

// Bytes of each caption parameter text that are read (line breaks past them are not seen).
constexpr std::size_t kMaxCaptionTextBytes = 64 * 1024;
// Bytes kept of each caption line before "{TIME}" and "{DATE}" are expanded; the rest is dropped.
constexpr std::size_t kMaxCaptionLineBytes = 1024;
// Characters (code points) of one line that are drawn.
constexpr std::size_t kMaxLineCharacters = 256;
// Widest rasterised line in pixels, before it is shrunk to the atlas width.
constexpr int kMaxLineBitmapWidth = 16384;

}  // namespace brand
