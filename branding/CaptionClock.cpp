// Caption clock.
#include "CaptionClock.h"

#include <algorithm>
#include <cmath>

#include "LocalTime.h"

namespace brand {

namespace {
// About 30 years either way: far beyond any clip, and within every time_t.
constexpr double kMaxHostSeconds = 1e9;
}  // namespace

std::time_t CaptionClock::Seconds(bool followHost, double hostTime, std::time_t wallNow) {
  if (!followHost) return wallNow;
  if (!std::isfinite(hostTime)) hostTime = started_ ? startHost_ : 0.0;
  if (!started_) {
    started_ = true;
    startWall_ = wallNow;
    startHost_ = hostTime;
  }
  const double moved = std::clamp(std::floor(hostTime - startHost_), -kMaxHostSeconds, kMaxHostSeconds);
  return startWall_ + std::time_t(moved);
}

CaptionClockTexts CaptionClock::Texts(bool followHost, double hostTime) {
  std::tm local{};
  if (!ToLocalTime(Seconds(followHost, hostTime, std::time(nullptr)), local)) local = std::tm{};
  return FormatCaptionClock(local);
}

}  // namespace brand
