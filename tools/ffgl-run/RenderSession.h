// One render: an instance of the plug-in fed frame after frame through the host framebuffer, the
// way hosts call it, with the results written out.
#pragma once

#include <memory>
#include <vector>

#include "FrameSource.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "Mp4Encoder.h"
#include "ParameterValue.h"
#include "Plugin.h"
#include "PluginInstance.h"
#include "PluginMetadata.h"
#include "PngFrameWriter.h"
#include "RenderOptions.h"

class RenderSession {
 public:
  // Sets up the input, the outputs and the host framebuffer, then instantiates the plug-in. The
  // plug-in must be initialised and a GL context current. `encodeMp4` starts ffmpeg for
  // options.mp4.
  RenderSession(Plugin& plugin, const PluginDescription& description, const RenderOptions& options,
                std::vector<ParameterSetting> settings, bool encodeMp4);

  // Renders every frame, finishes the outputs and deinstantiates the plug-in. Throws
  // std::runtime_error naming the failed call and frame.
  void Run();

  // Wall-clock milliseconds of each rendered frame as the host waits for it: from the first
  // host call of the frame to glFinish after PROCESS_OPENGL (input upload and output excluded).
  const std::vector<double>& FrameMilliseconds() const { return frameMilliseconds_; }

 private:
  void RenderFrame(int index);
  void CheckHostState(int index);
  void HandleParameterEvents(int index);
  std::string DescribeEvent(const ffgl::ParamEventStruct& event);

  Plugin& plugin_;
  const PluginDescription& description_;
  const RenderOptions& options_;
  std::vector<ParameterSetting> settings_;
  std::unique_ptr<FrameSource> source_;
  PngFrameWriter pngWriter_;
  std::unique_ptr<Mp4Encoder> mp4_;
  InputTexture input_;
  HostFramebuffer host_;
  PluginInstance instance_;
  int stateChangedFrames_ = 0;
  std::vector<double> frameMilliseconds_;
};
