// Frame performance log of one effect instance: CPU time (monotonic clock) and GPU time
// (timestamp query pairs, four in flight, read only once available, so no frame ever waits) of
// every rendered frame, summarised every 5 seconds as one line appended to perf.log while the
// performance switch is on.
//   --- BeginFrame after the viewport query, EndFrame(width, height, scale) last in the frame
//   --- Release on GL release: deletes the query objects
#pragma once

#include <GL/glew.h>

#include <functional>
#include <string>

#include "PerfSwitch.h"

namespace fx {

class FramePerfLog {
 public:
  using Clock = std::function<double()>;  // monotonic seconds

  // The process-wide switch and a steady clock.
  FramePerfLog();
  // Another switch and clock (tests drive time themselves); `perfSwitch` must outlive the log.
  void UseSources(PerfSwitch& perfSwitch, Clock clock);

  void BeginFrame();
  // `width` x `height`: the frame's GL viewport; `scale`: its render scale.
  void EndFrame(int width, int height, float scale);
  void Release();

  bool Active() const { return active_; }

 private:
  static constexpr int kPairs = 4;

  void ResetWindow(double now);
  void CollectFinishedPairs();
  void WriteLine(double now, int width, int height, float scale) const;

  PerfSwitch* switch_;
  Clock clock_;
  bool active_ = false;
  bool created_ = false;
  GLuint queries_[2 * kPairs] = {};  // begin, end of each pair
  bool used_[kPairs] = {};
  int pair_ = 0;
  double nextCheck_ = 0.0, nextLog_ = 0.0, windowStart_ = 0.0, frameStart_ = 0.0;
  double cpuTotal_ = 0.0, cpuMax_ = 0.0;
  int cpuCount_ = 0;
  double gpuTotal_ = 0.0, gpuMax_ = 0.0;
  int gpuCount_ = 0;
  std::string folder_;
};

}  // namespace fx
