// Plug-in clock.
#include "PluginClock.h"

#include <cmath>
#include <mutex>

#include "Platform.h"

namespace host {

namespace {
// Advances an instance's time from either the host's transport or the wall clock, as chosen by the
// caller.
constexpr double kTransportWrapSeconds = 4096.0;
constexpr float kMaxTransportStep = 0.25f;
}  // namespace

void PluginClock::Advance(bool transport, double hostTime, int64_t nowNanos) {
  ++frame;
  if (transport) {
    const float t = float(std::fmod(hostTime, kTransportWrapSeconds));
    float d = t - previousTime;
    if (d > kMaxTransportStep)
      d = kMaxTransportStep;
    else if (!(d > 0.0f))
      d = 0.0f;
    time = t;
    deltaTime = d;
    previousTime = t;
  } else {
    const int64_t elapsed = nowNanos - startNanos;
    // Nanoseconds to milliseconds to seconds: 2500000000 gives 2500, then 2.5.
    const float t = float(elapsed) / 1000000.0f / 1000.0f;
    deltaTime = t - previousTime;
    time = t;
    previousTime = t;
  }
}

bool TransportClockSwitch() {
  static std::once_flag once;
  static bool on = false;
  std::call_once(once, [] {
    std::string unused;
    // Only existence counts: even a value of 0 turns the switch on.
    on = platform::GetEnv("FX_DEMO_CLOCK", unused);
  });
  return on;
}

}  // namespace host
