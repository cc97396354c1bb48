// Pass times.
#include "PassTimes.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Platform.h"

namespace fx {

namespace {
// Measures pipeline stages one bracket at a time and sums their milliseconds until a line is due.
// The open stage's index is held in open_, with -1 for none. In query mode a bracket only records
// and EndFrame reads the results, while wall mode adds the time as the bracket closes. Totals and
// the frame count are shared by all contexts, so the averages are per EndFrame call, whichever
// instance made it.
constexpr int kFramesPerLine = 30;

PassTimes::Mode PassTimesRequested() {
  std::string value;
  if (!platform::GetEnv("FX_PASS_TIMES", value)) return PassTimes::Mode::kOff;
  // Only the exact text wall selects wall mode; other values, even 0, select the queries.
  return value == "wall" ? PassTimes::Mode::kWall : PassTimes::Mode::kGpu;
}

// Read when the library loads; a later change of the environment has no effect.
const PassTimes::Mode kPassTimesAtLoad = PassTimesRequested();

double SteadyMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

PassTimes& PassTimes::Get() {
  static PassTimes times;
  return times;
}

PassTimes::PassTimes() : mode_(kPassTimesAtLoad) {}

PassTimes::ContextQueries& PassTimes::QueriesOfCurrentContext() {
  const uintptr_t context = platform::CurrentGLContext();
  for (ContextQueries& q : contexts_)
    if (q.context == context) return q;
  // The returned reference points into the vector. Adding another context can move the elements,
  // so it must not be kept across calls.
  ContextQueries& q = contexts_.emplace_back();
  q.context = context;
  glGenQueries(kPassStageCount, q.queries);
  return q;
}

void PassTimes::BeginStage(int stage) {
  if (open_ >= 0) EndStage();
  if (mode_ == Mode::kWall) {
    // Finishes the work queued earlier, which would otherwise be charged to this stage.
    glFinish();
    openedAtMs_ = SteadyMs();
    open_ = stage;
    return;
  }
  // An elapsed-time query cannot nest: while the host times the frame with one, stages go untimed.
  GLint hostQuery = 0;
  glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &hostQuery);
  if (hostQuery != 0) return;
  ContextQueries& q = QueriesOfCurrentContext();
  // There is one query per stage and context, so in this mode a stage can be bracketed once per
  // frame.
  glBeginQuery(GL_TIME_ELAPSED, q.queries[stage]);
  q.used[stage] = true;
  open_ = stage;
}

void PassTimes::EndStage() {
  if (open_ < 0) return;
  if (mode_ == Mode::kWall) {
    glFinish();
    totals_[open_] += SteadyMs() - openedAtMs_;
  } else {
    glEndQuery(GL_TIME_ELAPSED);
  }
  open_ = -1;
}

void PassTimes::EndFrame() {
  EndStage();
  if (mode_ == Mode::kGpu) {
    ContextQueries& q = QueriesOfCurrentContext();
    for (int k = 0; k < kPassStageCount; ++k) {
      // A query that was not begun this frame has no new result to add, so its stage contributes
      // nothing.
      if (!q.used[k]) continue;
      GLuint64 ns = 0;
      glGetQueryObjectui64v(q.queries[k], GL_QUERY_RESULT, &ns);
      totals_[k] += double(ns) / 1e6;
      q.used[k] = false;
    }
  }
  if (++frames_ % kFramesPerLine != 0) return;
  // The divisor is 30 even for a stage that ran less often: 15 frames of 2 ms print as 1.000.
  const double n = kFramesPerLine;
  std::fprintf(
      stderr,
      "passes %s: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
      mode_ == Mode::kWall ? "wall ms" : "ms", totals_[0] / n, totals_[1] / n, totals_[2] / n, totals_[3] / n,
      totals_[4] / n, totals_[5] / n, totals_[6] / n, totals_[7] / n);
  std::fill(std::begin(totals_), std::end(totals_), 0.0);
}

void PassTimes::ReleaseContext() {
  if (contexts_.empty()) return;
  const uintptr_t context = platform::CurrentGLContext();
  const auto found = std::find_if(contexts_.begin(), contexts_.end(),
                                  [context](const ContextQueries& q) { return q.context == context; });
  if (found == contexts_.end()) return;
  glDeleteQueries(kPassStageCount, found->queries);
  contexts_.erase(found);
}

}  // namespace fx
