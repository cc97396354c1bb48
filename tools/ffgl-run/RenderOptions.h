// The options of `ffgl-run render`.
#pragma once

#include <string>
#include <vector>

#include "SyntheticClip.h"

struct RenderOptions {
  std::string plugin;
  int width = 640;
  int height = 360;
  int frames = 60;
  double fps = 30.0;
  double startTime = 0.0;
  double bpm = 120.0;
  std::string input = "synthetic";
  bool alphaMatte = false;
  SyntheticClip::Pace pace = SyntheticClip::Pace::kNatural;
  bool pad = false;
  std::vector<std::string> sets;  // "Name=value", in order
  std::string outDir = "out/frames";
  int every = 1;
  bool pngOverBlack = false;  // PNGs composited over black and opaque, as the MP4 shows them
  std::string mp4;  // empty: no MP4
};

// Parses the arguments after "render": the plug-in path and options given as "--name value" or
// "--name=value". Throws std::invalid_argument naming the bad argument.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args);
