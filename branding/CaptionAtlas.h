// CaptionAtlas: the R8 texture in which every caption line has its own row, with a per-row key
// so that a row is rasterised and uploaded only when its font or text changes.
//   --- Ensure(2048, 64, 16) each frame (creates the texture lazily)
//   --- RenderRow(k, font, line k) for each line
//   --- Release() in the GL clean-up
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FontEntry.h"

namespace brand {

class CaptionAtlas {
 public:
  static constexpr int kWidth = 2048;
  static constexpr int kRowHeight = 64;
  static constexpr int kRows = 16;

  // Creates a zero-filled texture of these dimensions unless one already exists.
  void Ensure(int width, int rowHeight, int rows);
  // Makes `row` hold `text` drawn with `font`; returns the ink width in pixels (0 for a row out of
  // range, an empty line or a failed rasterisation).
  float RenderRow(int row, const FontEntry& font, const std::string& text);
  // Deletes the texture and forgets every row.
  void Release();

  uint32_t Texture() const { return texture_; }
  // How many rows were rasterised and uploaded since construction.
  int RowRenderCount() const { return rowRenders_; }

 private:
  int width_ = 0;
  int rowHeight_ = 0;
  int rows_ = 0;
  uint32_t texture_ = 0;
  std::vector<std::string> rowKeys_;
  std::vector<float> rowWidths_;
  int rowRenders_ = 0;
};

// The `brandRow` values of one frame: renders lines[k] into row k and returns, for each line,
// (max(w, 1) / 2048, 64k / 1024, (64k + 64) / 1024, w / 64 or 0); zero for rows past the lines.
std::array<std::array<float, 4>, CaptionAtlas::kRows> RenderCaptionRows(
    CaptionAtlas& atlas, const FontEntry& font, const std::vector<std::string>& lines);

}  // namespace brand
