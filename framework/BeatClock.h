// Beat clock: bars elapsed since the instance started plus the fraction of the current bar,
// advanced from the host's bar phase once per frame.
#pragma once

namespace fx {

struct BeatClock {
  float barCounter = 0.0f;
  float previousPhase = 0.0f;

  // A drop of the phase by more than half a bar means a bar boundary has passed.
  float Advance(float barPhase) {
    if (barPhase < previousPhase - 0.5f) barCounter += 1.0f;
    previousPhase = barPhase;
    return barCounter + barPhase;
  }
  // The value without advancing (PRE and STATE passes run before the main pass does).
  float Peek(float barPhase) const { return barCounter + barPhase; }
};

}  // namespace fx
