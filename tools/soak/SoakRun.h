// SoakRun: renders many frames through plugMain with two chained instances, as a host does during
// a long show, and reports whether memory and GL objects stay flat. Each event happens before a
// frame, every `...Every` frames: new parameter values, new caption texts and logo, a resize (the
// output alternates between two sizes), a GL re-initialisation (DEINSTANTIATE_GL and
// INSTANTIATE_GL of both instances, with the host's values sent again). Values and texts cycle
// with the checkpoint period, so the frame at the checkpoint and the last frame have the same
// settings, the same size, and instances that have seen every setting since they were made:
// any difference between the two is growth.
#pragma once

#include <string>

namespace soak {

struct SoakSchedule {
  int frames = 10000;
  int checkpoint = 1000;
  int paramEvery = 50;
  int textEvery = 100;
  int resizeEvery = 500;
  int reinitEvery = 2000;
  // A wide strip: the plug-in's fields are sized by the aspect ratio, not the output size, and a
  // flat one renders about three times as fast as 16:9 (--size 160x90).
  int width = 320;
  int height = 32;
  // Growth allowed between the checkpoint and the end: heap in use, and resident memory (not
  // judged in a sanitizer build, see ProcessMemory.h). Resident memory rises once by several
  // megabytes at the first GL re-initialisation, when the driver compiles every program again
  // and the C heap reaches a new high-water mark; the heap in use stays where it was.
  double heapLimitMb = 4.0;
  double rssLimitMb = 16.0;

  // The shortened schedule run by the test command: 300 frames.
  static SoakSchedule Short();
  // Empty when the periods fit together as described above, else the reason they do not.
  std::string Problem() const;
};

// Runs the schedule on the plug-in module at `pluginPath` (a headless GL context is made here),
// printing progress, the figures at the checkpoint and at the end, and a verdict line. True when
// both are flat.
bool RunSoak(const std::string& pluginPath, const SoakSchedule& schedule);

}  // namespace soak
