// Debris clock: the frame counter that seeds the particle hashes and the particle clock `ptime`,
// both advanced once per debris frame (frames without debris leave them alone).
#pragma once

#include <cmath>

namespace fx {

struct DebrisClock {
  static constexpr int kSeedPeriod = 9973;       // frames before the seed sequence repeats
  static constexpr float kPtimePeriod = 4096.0f;  // seconds before ptime wraps

  int counter = 0;
  float ptime = 0.0f;

  void Advance(float frameStep) {
    counter = counter % kSeedPeriod + 1;
    ptime = std::fmod(ptime + frameStep, kPtimePeriod);
  }
  // Golden-ratio steps give a fresh hash input every frame.
  float Seed() const { return float(counter % kSeedPeriod) * 0.61803f + 1.0f; }
};

}  // namespace fx
