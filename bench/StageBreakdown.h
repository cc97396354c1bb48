// The plug-in's stage breakdown, true on llvmpipe: the benchmark runs itself again in a child
// process with FX_PASS_TIMES=wall (the plug-in reads it when it loads), the child renders steady
// frames, and the pass-time line the plug-in prints to standard error is read back.
#pragma once

#include <string>

#include "PassTimes.h"

struct StageTimes {
  double ms[fx::kPassStageCount] = {};  // mean per frame over one pass-time line (30 frames)
  std::string error;                    // why there are no figures; empty when there are
};

// Runs `benchmark --stages plugin width height setIndex` with FX_PASS_TIMES=wall.
StageTimes MeasureStages(const std::string& benchmark, const std::string& plugin, int width, int height,
                         int setIndex);

// The child's side: renders warm-up frames and then the frames of one pass-time line, with
// kParameterSets[setIndex] applied. Returns the process exit code.
int RenderStageFrames(const std::string& plugin, int width, int height, int setIndex);
