// Pass times: process-wide time of each pipeline stage, averaged over 30 frames and printed to
// standard error. Switched by FX_PASS_TIMES when the library loads:
//   --- set: GPU time of each stage from elapsed-time queries, kept per GL context (drivers that
//       defer rasterisation, such as llvmpipe, run most of a stage outside its queries);
//   --- "wall": each bracket starts and ends with glFinish and a steady-clock reading, the time a
//       host that presents every frame pays for the stage.
// Both wait for the GPU inside every frame: a diagnostic only.
#pragma once

#include <cstdint>
#include <vector>

namespace fx {

enum PassStage { kStab, kFields, kHist, kPre, kState, kMain, kBlit, kDebris, kPassStageCount };

class PassTimes {
 public:
  enum class Mode { kOff, kGpu, kWall };

  static PassTimes& Get();
  bool Enabled() const { return mode_ != Mode::kOff; }

  // Brackets one stage as it runs: opened where its work starts (closing a bracket left open),
  // closed where it ends. A stage without a bracket in a frame counts 0 for that frame.
  void BeginStage(int stage);
  void EndStage();
  // Closes an open bracket, reads the frame's figures and prints a line every 30 frames.
  void EndFrame();
  // Deletes the current context's query objects, when an instance releases its GL objects there;
  // the next bracket in that context creates them again.
  void ReleaseContext();

 private:
  // Query objects belong to the context that created them: one set per context.
  struct ContextQueries {
    uintptr_t context = 0;
    unsigned queries[kPassStageCount] = {};
    bool used[kPassStageCount] = {};
  };

  PassTimes();
  ContextQueries& QueriesOfCurrentContext();

  Mode mode_;
  std::vector<ContextQueries> contexts_;
  double totals_[kPassStageCount] = {};
  int open_ = -1;
  double openedAtMs_ = 0.0;  // wall mode
  int frames_ = 0;
};

}  // namespace fx
