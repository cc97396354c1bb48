// The per-instance plug-in clock (time, deltaTime, frame) and the process-wide switch that makes
// it follow the host's transport (FX_DEMO_CLOCK) instead of the wall clock.
#pragma once

#include <cstdint>

namespace host {

struct PluginClock {
  int32_t frame = 0;
  float time = 0.0f;
  float deltaTime = 0.0f;
  float previousTime = 0.0f;
  int64_t startNanos = 0;

  // One tick per processed frame. transport: follow hostTime (wrapped at 4096 s, deltaTime
  // clamped to 0..0.25); otherwise seconds since startNanos of the real-time clock, unclamped.
  void Advance(bool transport, double hostTime, int64_t nowNanos);
};

// True when FX_DEMO_CLOCK exists in the environment; read once per process.
bool TransportClockSwitch();

}  // namespace host
