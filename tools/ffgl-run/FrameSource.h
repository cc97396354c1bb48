// Where input frames come from: the synthetic clip, a PNG sequence or a video through ffmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SyntheticClip.h"

class FrameSource {
 public:
  virtual ~FrameSource() = default;

  // Frame `index` (called with 0, 1, 2, ... in order) as top-down premultiplied RGBA8 of the
  // render size. Throws std::runtime_error when the frame cannot be produced.
  virtual std::vector<uint8_t> Read(int index) = 0;
};

struct FrameSourceSettings {
  std::string input;  // "synthetic", a PNG pattern or directory, or a video file
  int width = 0;
  int height = 0;
  bool alphaMatte = false;  // synthetic clip only
  int frames = 0;
  double fps = 0.0;
  SyntheticClip::Pace pace = SyntheticClip::Pace::kNatural;  // synthetic clip only
};

// Checks what can be checked before rendering: the input file, pattern or directory exists, and
// the synthetic-only options are not given for other inputs. Throws std::invalid_argument.
void CheckFrameSource(const FrameSourceSettings& settings);

std::unique_ptr<FrameSource> OpenFrameSource(const FrameSourceSettings& settings);
