// The time the "{TIME}" and "{DATE}" tokens show: the local wall-clock time, or, while the plug-in
// clock follows the host's transport (FX_DEMO_CLOCK), the wall-clock time of the instance's first
// frame advanced by the host time since that frame, so a rendered clip shows one second per second
// of clip however fast or slowly it renders.
#pragma once

#include <ctime>

#include "CaptionText.h"

namespace brand {

class CaptionClock {
 public:
  // The clock texts of this frame's caption time.
  CaptionClockTexts Texts(bool followHost, double hostTime);

  // The caption time in seconds since the epoch: `wallNow`, or with `followHost` the `wallNow` of
  // the first such call plus the whole seconds the host time moved since then (back as well as
  // forward; a non-finite host time counts as no move).
  std::time_t Seconds(bool followHost, double hostTime, std::time_t wallNow);

 private:
  bool started_ = false;
  std::time_t startWall_ = 0;
  double startHost_ = 0.0;
};

}  // namespace brand
