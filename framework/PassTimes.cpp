// Pass times.
#include "PassTimes.h"

#include <GL/glew.h>

#include <cstdio>

#include "Platform.h"

namespace fx {

namespace {
constexpr int kFramesPerLine = 30;

bool PassTimesRequested() {
  // Only whether the variable is found counts; its value is not looked at.
  std::string unused;
  return platform::GetEnv("FX_PASS_TIMES", unused);
}

// Read when the library loads; a later change of the environment has no effect.
const bool kPassTimesAtLoad = PassTimesRequested();
}  // namespace

PassTimes& PassTimes::Get() {
  static PassTimes times;
  return times;
}

PassTimes::PassTimes() : enabled_(kPassTimesAtLoad) {}

void PassTimes::BeginStage(int stage) {
  // The queries are made at the first stage, not in the constructor, because glGenQueries needs a
  // current GL context.
  if (!created_) {
    glGenQueries(kPassStageCount, queries_);
    created_ = true;
  }
  // GL allows one active GL_TIME_ELAPSED query at a time, so the stages follow one another and
  // cannot nest.
  if (open_ >= 0) glEndQuery(GL_TIME_ELAPSED);
  glBeginQuery(GL_TIME_ELAPSED, queries_[stage]);
  used_[stage] = true;
  open_ = stage;
}

void PassTimes::EndFrame() {
  if (open_ >= 0) glEndQuery(GL_TIME_ELAPSED);
  open_ = -1;
  for (int k = 0; k < kPassStageCount; ++k) {
    // A stage that did not run this frame adds nothing to its total.
    if (!used_[k]) continue;
    GLuint64 ns = 0;
    // Asking for GL_QUERY_RESULT blocks until the GPU has finished the stage; the result is in
    // nanoseconds.
    glGetQueryObjectui64v(queries_[k], GL_QUERY_RESULT, &ns);
    totals_[k] += double(ns) / 1e6;
    used_[k] = false;
  }
  if (++frames_ % kFramesPerLine != 0) return;
  // The divisor is 30 even for a stage that ran in fewer frames, so each figure is a cost per
  // frame, not per run.
  const double n = kFramesPerLine;
  std::fprintf(stderr,
               "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
               totals_[0] / n, totals_[1] / n, totals_[2] / n, totals_[3] / n, totals_[4] / n, totals_[5] / n,
               totals_[6] / n, totals_[7] / n);
  for (double& t : totals_) t = 0.0;
}

}  // namespace fx
