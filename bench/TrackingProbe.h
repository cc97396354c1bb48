// TrackingProbe: runs the call-out effect in-process over a clip whose subject is known in every
// frame, and measures where the first track's call-outs land: the share of frames whose head
// call-out (and middle call-out) centre lies on the subject, and how far it lies from the
// subject's head. Any clip with known subject boxes can be measured; the synthetic clip knows its
// walker. Needs a current GL context (see TrackingBench.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SyntheticClip.h"

namespace trackingprobe {

// A box in frame coordinates: 0..1 across the picture, y up (the tracker's own coordinates).
struct FrameBox {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

struct Clip {
  std::string name;
  int width = 0, height = 0;
  int frames = 0;
  double fps = 30.0;
  std::function<std::vector<uint8_t>(int index)> frame;  // top-down premultiplied RGBA8
  std::function<FrameBox(int index)> subject;            // empty when the subject is not in view
};

// A parameter set by name before the first frame (option parameters take the option's index).
struct Setting {
  std::string name;
  float value = 0.0f;
};

// One frame: where the first track's head and middle call-outs were centred, if drawn.
struct FrameRecord {
  bool drawn = false;  // a first track visible enough to be drawn (alpha above 0.05)
  float headX = 0.0f, headY = 0.0f, middleX = 0.0f, middleY = 0.0f;
  bool headOnSubject = false;
  bool middleOnSubject = false;
  float headDistancePx = 0.0f;  // head call-out centre to the top-centre of the subject box
};

struct Result {
  std::vector<FrameRecord> frames;
  int subjectFrames = 0;  // frames with the subject in view: the denominator of the shares
  int headOn = 0;
  int middleOn = 0;
  int firstHeadOn = -1;             // first frame with the head call-out on the subject
  double meanHeadDistancePx = 0.0;  // over drawn frames with the subject in view

  double HeadShare() const { return subjectFrames ? double(headOn) / subjectFrames : 0.0; }
  double MiddleShare() const { return subjectFrames ? double(middleOn) / subjectFrames : 0.0; }
};

// One frame as the effect drew it (top-down RGBA8, the clip's size) and its person mask field
// (top-down, 0..255, the field's size).
struct Snapshot {
  int frame = -1;  // which frame to keep; none below 0
  std::vector<uint8_t> output;
  std::vector<uint8_t> mask;
  int maskWidth = 0, maskHeight = 0;
};

// Creates a Kest_PinpointBox, applies `settings` (throws std::invalid_argument for an unknown
// name), renders every frame of `clip` as a host would (host time index / fps, glFinish after
// each frame) and records where the call-outs landed; with `snapshot`, keeps its frame.
Result Measure(const Clip& clip, const std::vector<Setting>& settings, Snapshot* snapshot = nullptr);

// The built-in synthetic clip at `pace`, with the walker's box from the clip itself. With `keyed`
// the frames are the clip's keyed version: the walker alone, his matte in the alpha.
Clip SyntheticWalker(int width, int height, int frames, double fps, SyntheticClip::Pace pace,
                     bool keyed = false);

// The same walk through a handheld camera under a flashing light: the view pans back and forth
// across a wider picture of the scene (a fifth of its width each way, 8 s a cycle), shakes by up
// to 2 % of the frame height every frame, and a light flashes the whole picture brighter for 3
// frames every 25. The walker's box follows the view. `keyed` as above.
Clip HandheldWalker(int width, int height, int frames, double fps, SyntheticClip::Pace pace,
                    bool keyed = false);

}  // namespace trackingprobe
