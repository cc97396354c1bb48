// Writes rendered frames as frame_00001.png, frame_00002.png, ... (numbered from 1 by frame
// index), keeping every K-th frame. Frames of an earlier render in the same folder are removed
// first, so the folder holds exactly this render's frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PngFrameWriter {
 public:
  // Creates `directory` (UTF-8) when missing and deletes the files in it named like frames
  // (frame_ and five or more digits, .png); other files stay. `every` = 0 writes nothing and
  // touches no folder. `overBlack`: frames are written opaque, composited over black. Throws
  // std::runtime_error when the folder cannot be made or cleared.
  PngFrameWriter(const std::string& directory, int every, bool overBlack);

  bool Wants(int index) const { return every_ > 0 && index % every_ == 0; }

  // Writes frame `index` from top-down premultiplied RGBA8 (stored with straight alpha, as PNG
  // defines it, or opaque over black) when Wants(index). Throws std::runtime_error when the file
  // cannot be written.
  void Write(int index, const std::vector<uint8_t>& rgba, int width, int height);

 private:
  std::string directory_;
  int every_;
  bool overBlack_;
};
