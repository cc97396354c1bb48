// Plug-in clock (transport and wall) and beat clock.
#include <gtest/gtest.h>

#include <cmath>

#include "BeatClock.h"
#include "PluginClock.h"

namespace {

struct TransportCase {
  const char* what;
  double previousHost;
  double host;
  float time;
  float delta;
};

TEST(PluginClock, TransportFollowsHostTime) {
  const TransportCase cases[] = {
      {"wraps at 4096 s", 1.0, 4096.0 + 1.5, 1.5f, 0.25f},
      {"wrap from just below to just above gives delta 0", 4095.9, 4096.1, float(std::fmod(4096.1, 4096.0)), 0.0f},
      {"host transport going back gives delta 0", 10.0, 5.0, 5.0f, 0.0f},
      {"a jump forward of 10 s is clamped", 2.0, 12.0, 12.0f, 0.25f},
      {"normal step", 1.0, 1.0 + 1.0 / 60.0, float(1.0 + 1.0 / 60.0), float(1.0 + 1.0 / 60.0) - 1.0f},
      {"negative host time keeps its sign", 0.0, -4097.5, -1.5f, 0.0f},
  };
  for (const auto& c : cases) {
    host::PluginClock clock;
    clock.Advance(true, c.previousHost, 0);
    clock.Advance(true, c.host, 0);
    EXPECT_FLOAT_EQ(clock.time, c.time) << c.what;
    EXPECT_NEAR(clock.deltaTime, c.delta, 1e-6) << c.what;
    EXPECT_EQ(clock.frame, 2) << c.what;
  }
}

TEST(PluginClock, WallClockCountsFromConstructionUnclamped) {
  host::PluginClock clock;
  clock.startNanos = 1'000'000'000;
  clock.Advance(false, 999.0, 1'500'000'000);  // host time is ignored
  EXPECT_EQ(clock.frame, 1);
  EXPECT_FLOAT_EQ(clock.time, 0.5f);
  EXPECT_FLOAT_EQ(clock.deltaTime, 0.5f);  // first frame: time since construction
  clock.Advance(false, 0.0, 31'000'000'000);  // a 30 s stall shows in full
  EXPECT_FLOAT_EQ(clock.time, 30.0f);
  EXPECT_FLOAT_EQ(clock.deltaTime, 29.5f);
}

TEST(BeatClock, CountsBarsOnLargePhaseDrops) {
  fx::BeatClock beat;
  EXPECT_FLOAT_EQ(beat.Advance(0.95f), 0.95f);
  EXPECT_FLOAT_EQ(beat.Peek(0.02f), 0.02f);  // PRE/STATE see the counter not yet advanced
  EXPECT_FLOAT_EQ(beat.Advance(0.02f), 1.02f);
  EXPECT_FLOAT_EQ(beat.Advance(0.6f), 1.6f);
  EXPECT_FLOAT_EQ(beat.Advance(0.2f), 1.2f);  // a drop of 0.4 is no bar boundary
  fx::BeatClock silent;                       // a host that never sends beat information
  EXPECT_FLOAT_EQ(silent.Advance(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(silent.Advance(0.0f), 0.0f);
}

}  // namespace
