// Pass times: process-wide GPU time of each pipeline stage, averaged over 30 frames and printed
// to standard error. On when FX_PASS_TIMES is set when the library loads; a diagnostic that
// waits for the GPU at the end of every frame.
#pragma once

namespace fx {

enum PassStage { kStab, kFields, kHist, kPre, kState, kMain, kBlit, kDebris, kPassStageCount };

class PassTimes {
 public:
  static PassTimes& Get();
  bool Enabled() const { return enabled_; }
  // Closes the open stage's query and opens stage k's.
  void BeginStage(int stage);
  // Closes the open query, reads every result and prints a line every 30 frames.
  void EndFrame();

 private:
  PassTimes();
  bool enabled_;
  bool created_ = false;
  unsigned queries_[kPassStageCount] = {};
  bool used_[kPassStageCount] = {};
  double totals_[kPassStageCount] = {};
  int open_ = -1;
  int frames_ = 0;
};

}  // namespace fx
