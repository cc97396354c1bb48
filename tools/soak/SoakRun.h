// SoakRun: renders many frames through plugMain with two chained instances, as a host does during
// a long show, and reports whether memory and GL objects stay flat. Each event happens before a
// frame, every `...Every` frames: new parameter values, new caption texts and logo (small and
// large pictures, none, a missing file), a resize (the output alternates between two sizes), a GL
// re-initialisation (DEINSTANTIATE_GL and INSTANTIATE_GL of both instances, with the host's values
// sent again). Every period divides the checkpoint period, and values and texts cycle with it, so
// every checkpoint has the same settings, the same size and instances of the same age: figures
// are taken at each, and any rise above the first checkpoint's is growth.
#pragma once

#include <string>

namespace soak {

struct SoakSchedule {
  int frames = 10000;
  int checkpoint = 1000;
  int paramEvery = 50;
  int textEvery = 100;
  int resizeEvery = 500;
  // Before the first checkpoint: the driver keeps some of the memory of the programs it compiled
  // first (a one-time rise of resident memory at the first re-initialisation).
  int reinitEvery = 500;
  // A wide strip: the plug-in's fields are sized by the aspect ratio, not the output size, and a
  // flat one renders about three times as fast as 16:9 (--size 160x90).
  int width = 320;
  int height = 32;
  // Growth allowed above the first checkpoint: heap in use, and resident memory (not judged in a
  // sanitizer build, see ProcessMemory.h).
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
