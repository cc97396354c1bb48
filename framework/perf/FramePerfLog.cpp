// Frame performance log.
#include "FramePerfLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "LocalTime.h"
#include "Platform.h"
#include "PluginRegistration.h"

namespace fx {

namespace {
// Times frames on the CPU and the GPU while a switch is on and appends their averages and maxima
// to a file. BeginFrame consults the switch, collects finished queries and issues the opening
// timestamp; EndFrame issues the closing one, adds the CPU time and writes the line when the
// window is over. The query pairs form a ring in which used_ marks a pair issued but not yet read.
// GPU results arrive later than their frame, so they can count towards the next window.
constexpr double kCheckInterval = 3.0;  // seconds
constexpr double kLogInterval = 5.0;    // seconds

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The plug-in's 16-character name from its registration record (empty without one).
std::string PluginName() {
  const ffgl::PluginRegistration* registration = ffgl::PluginRegistration::Current();
  if (!registration) return {};
  const char* name = registration->Info().PluginName;
  // The length is bounded by the field because a name that fills it need not end in a zero.
  return std::string(name, strnlen(name, sizeof registration->Info().PluginName));
}

bool ResultAvailable(GLuint query) {
  GLuint available = GL_FALSE;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
  return available == GL_TRUE;
}
}  // namespace

FramePerfLog::FramePerfLog() : switch_(&PerfSwitch::Process()), clock_(SteadySeconds) {}

void FramePerfLog::UseSources(PerfSwitch& perfSwitch, Clock clock) {
  switch_ = &perfSwitch;
  clock_ = std::move(clock);
}

void FramePerfLog::ResetWindow(double now) {
  nextLog_ = now + kLogInterval;
  windowStart_ = now;
  cpuTotal_ = cpuMax_ = gpuTotal_ = gpuMax_ = 0.0;
  cpuCount_ = gpuCount_ = 0;
}

void FramePerfLog::BeginFrame() {
  const double now = clock_();
  if (now >= nextCheck_) {
    nextCheck_ = now + kCheckInterval;
    switch_->Refresh(now);
    folder_ = switch_->Folder();
    if (!switch_->On()) {
      active_ = false;
      return;
    }
    if (!active_) {
      // A fresh window at switch-on keeps the idle time out of the fps figure and drops totals
      // left from an earlier run.
      ResetWindow(now);
      active_ = true;
    }
  } else if (!active_) {
    return;
  }
  frameStart_ = now;
  if (!created_) {
    glGenQueries(2 * kPairs, queries_);
    created_ = true;
    std::fill(std::begin(used_), std::end(used_), false);
    pair_ = 0;
  }
  CollectFinishedPairs();
  // When all four pairs are still pending, this slot is in use and the frame gets no GPU time.
  // EndFrame tests the same flag, so the two timestamps of a pair are issued together or not at
  // all.
  if (!used_[pair_]) glQueryCounter(queries_[2 * pair_], GL_TIMESTAMP);
}

void FramePerfLog::CollectFinishedPairs() {
  for (int i = 0; i < kPairs; ++i) {
    const GLuint begin = queries_[2 * i], end = queries_[2 * i + 1];
    // Timestamps complete in order; both are asked so that no result is ever waited for.
    if (!used_[i] || !ResultAvailable(end) || !ResultAvailable(begin)) continue;
    GLuint64 t0 = 0, t1 = 0;
    glGetQueryObjectui64v(begin, GL_QUERY_RESULT, &t0);
    glGetQueryObjectui64v(end, GL_QUERY_RESULT, &t1);
    used_[i] = false;
    // The values are unsigned, so a pair that is not in order would wrap to a huge time; it is
    // dropped instead. A difference of 2500000 ns counts as 2.5 ms.
    if (t0 < t1) {
      const double ms = double(t1 - t0) / 1e6;
      gpuTotal_ += ms;
      gpuCount_ += 1;
      gpuMax_ = std::max(gpuMax_, ms);
    }
  }
}

void FramePerfLog::EndFrame(int width, int height, float scale) {
  if (!active_) return;
  const double now = clock_();
  if (!used_[pair_]) {
    glQueryCounter(queries_[2 * pair_ + 1], GL_TIMESTAMP);
    used_[pair_] = true;
    pair_ = (pair_ + 1) % kPairs;
  }
  const double ms = (now - frameStart_) * 1000.0;
  cpuTotal_ += ms;
  cpuCount_ += 1;
  cpuMax_ = std::max(cpuMax_, ms);
  if (now < nextLog_) return;
  WriteLine(now, width, height, scale);
  ResetWindow(now);
}

void FramePerfLog::WriteLine(double now, int width, int height, float scale) const {
  // If the file cannot be opened, this window's figures are lost, since EndFrame resets the totals
  // either way.
  FILE* file = platform::OpenFile(folder_ + "perf.log", "ab");
  if (!file) return;
  std::tm local{};
  brand::ReadLocalTime(local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const double fps = cpuCount_ / std::max(now - windowStart_, 0.001);
  // An average of -1 marks a window in which no GPU result arrived, as distinct from a measured 0.
  const double gpuAverage = gpuCount_ > 0 ? gpuTotal_ / gpuCount_ : -1.0;
  const double cpuAverage = cpuTotal_ / std::max(cpuCount_, 1);
  std::fprintf(file, "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
               stamp, PluginName().c_str(), width, height, double(scale) * 100.0, fps, gpuAverage, gpuMax_,
               cpuAverage, cpuMax_);
  std::fclose(file);
}

// The context that created the queries must be current. The active flag and the totals stay, so a
// running log continues and the next BeginFrame creates new queries.
void FramePerfLog::Release() {
  if (created_) glDeleteQueries(2 * kPairs, queries_);
  std::fill(std::begin(queries_), std::end(queries_), 0u);
  created_ = false;
  std::fill(std::begin(used_), std::end(used_), false);
  pair_ = 0;
}

}  // namespace fx
