// CaptionAtlas: creation, per-row rendering and upload.
#include "CaptionAtlas.h"

#include <GL/glew.h>

#include <algorithm>

#include "CaptionRowImage.h"
#include "HostGLState.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"

namespace brand {

namespace {

// Joins the font's name and the text with the unit separator.
std::string RowKey(const FontEntry& font, const std::string& text) { return font.name + '\x1f' + text; }

}  // namespace

// With unchanged dimensions this costs one comparison per frame. Any change drops the texture
// together with the row keys, so every row is rendered again into the new one.
void CaptionAtlas::Ensure(int width, int rowHeight, int rows) {
  if (texture_ != 0 && width == width_ && rowHeight == rowHeight_ && rows == rows_) return;
  Release();
  width_ = width;
  rowHeight_ = rowHeight;
  rows_ = rows;
  // Without data the texture's contents would be undefined; zeros keep rows not yet rendered
  // blank.
  const std::vector<uint8_t> zeros(std::size_t(width) * rowHeight * rows, 0);
  GLuint name = 0;
  glGenTextures(1, &name);
  texture_ = name;
  ffglex::ScopedTexture2DBinding bind(name);
  {
    ffglex::glstate::ScopedUnpackDefaults unpack(1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, rowHeight * rows, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
  }
  ffglex::SetSingleLevelParameters(GL_LINEAR);
  // An empty key never equals a RowKey, which holds at least the separator, so the first render of
  // each row is a miss even for an empty text.
  rowKeys_.assign(std::size_t(rows), std::string());
  rowWidths_.assign(std::size_t(rows), 0.0f);
}

float CaptionAtlas::RenderRow(int row, const FontEntry& font, const std::string& text) {
  // Release() empties the keys but leaves rows_ as it was, hence the second upper bound.
  if (row < 0 || row >= rows_ || row >= int(rowKeys_.size())) return 0.0f;
  std::string key = RowKey(font, text);
  if (key == rowKeys_[std::size_t(row)]) return rowWidths_[std::size_t(row)];

  // The image spans the whole row, so the upload also wipes what a longer earlier text left there.
  const CaptionRowImage image = RenderCaptionRowImage(font, text, width_, rowHeight_);
  {
    ffglex::ScopedTexture2DBinding bind(texture_);
    ffglex::glstate::ScopedUnpackDefaults unpack(1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row * rowHeight_, width_, rowHeight_, GL_RED, GL_UNSIGNED_BYTE,
                    image.pixels.data());
  }
  ++rowRenders_;
  // Stored even when the ink width is 0: a failed rasterisation is not tried again until the row's
  // font or text changes.
  rowKeys_[std::size_t(row)] = std::move(key);
  rowWidths_[std::size_t(row)] = image.inkWidth;
  return image.inkWidth;
}

// The zero texture makes the next Ensure create a new one. rowRenders_ keeps counting, as layer
// keys include it to notice redrawn rows.
void CaptionAtlas::Release() {
  GLuint name = texture_;
  ffglex::glstate::DeleteTexture(name);
  texture_ = 0;
  rowKeys_.clear();
  rowWidths_.clear();
}

// The coordinates come from the class constants, so the atlas must have been made with those
// dimensions.
std::array<std::array<float, 4>, CaptionAtlas::kRows> RenderCaptionRows(
    CaptionAtlas& atlas, const FontEntry& font, const std::vector<std::string>& lines) {
  std::array<std::array<float, 4>, CaptionAtlas::kRows> rows{};
  constexpr float kAtlasHeight = float(CaptionAtlas::kRowHeight * CaptionAtlas::kRows);
  // Lines past the sixteenth are not drawn.
  const int count = std::min(int(lines.size()), CaptionAtlas::kRows);
  for (int k = 0; k < count; ++k) {
    const float w = atlas.RenderRow(k, font, lines[std::size_t(k)]);
    // For k = 2 and w = 512 this gives 0.25, 0.125, 0.1875 and 8. An empty line keeps a width of
    // 1/2048, and its last value, 0, marks it as empty.
    rows[std::size_t(k)] = {std::max(w, 1.0f) / float(CaptionAtlas::kWidth),
                            float(k * CaptionAtlas::kRowHeight) / kAtlasHeight,
                            float(k * CaptionAtlas::kRowHeight + CaptionAtlas::kRowHeight) / kAtlasHeight,
                            w > 0.0f ? w / float(CaptionAtlas::kRowHeight) : 0.0f};
  }
  return rows;
}

}  // namespace brand
