// Plug-in instances driven frame by frame the way a host that presents every frame drives them,
// each frame timed: wall-clock from PROCESS_OPENGL to glFinish, and the host thread's CPU time
// inside plugMain. The one-pass copy is timed the same way.
#pragma once

#include <string>

#include "CopyPass.h"
#include "GLGetCounter.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "ParameterValue.h"
#include "Plugin.h"
#include "PluginInstance.h"
#include "PluginMetadata.h"

struct FrameCost {
  double wallMs = 0.0;
  double cpuMs = 0.0;  // host-thread CPU time inside plugMain (0 for the copy)
};

// A plug-in module, initialised, with its parameter list.
class LoadedPlugin {
 public:
  explicit LoadedPlugin(const std::string& path);
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  Plugin& Module() { return plugin_; }
  const PluginDescription& Description() const { return description_; }
  std::string Name() const;

 private:
  Plugin plugin_;
  PluginDescription description_;
};

class TimedInstance {
 public:
  // INSTANTIATE_GL at width x height; the GL context must be current.
  TimedInstance(LoadedPlugin& plugin, int width, int height);

  void Set(const ParameterSetting& setting);
  // Sends the parameter's default value back.
  void Reset(uint32_t parameterIndex);

  // One frame from `input` into `host`. The host's own work (clear, pending upload) is finished
  // before the clock starts. Every glGet* call inside plugMain is added to `tally` when given.
  FrameCost Render(const InputTexture& input, HostFramebuffer& host, glget::GLGetTally* tally = nullptr);

  // Frames rendered so far: the next frame's index into the clip and its host time (at 60 fps).
  int Frames() const { return frames_; }

 private:
  LoadedPlugin& plugin_;
  PluginInstance instance_;
  int frames_ = 0;
};

// The one-pass copy of `input` into `host`, timed like a plug-in frame.
FrameCost TimeCopy(const CopyPass& copy, const InputTexture& input, HostFramebuffer& host, int width,
                   int height);
