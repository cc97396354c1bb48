// `ffgl-run render <plugin> [options]`: loads and describes the plug-in, creates the GL context
// and runs a render session.
#include <stdexcept>

#include "Commands.h"
#include "GLContext.h"
#include "ParameterValue.h"
#include "Plugin.h"
#include "PluginMetadata.h"
#include "ProcessPipe.h"
#include "RenderOptions.h"
#include "RenderSession.h"
#include "Status.h"

int RunRender(const std::vector<std::string>& args) {
  const RenderOptions options = ParseRenderOptions(args);
  Plugin plugin(options.plugin);
  plugin.Initialise();
  if (plugin.Info().PluginType != ffgl::FF_EFFECT) {
    throw std::runtime_error("render drives effect plug-ins (type 0); this plug-in has type " +
                             std::to_string(plugin.Info().PluginType));
  }
  const PluginDescription description = DescribePlugin(plugin);
  std::vector<ParameterSetting> settings;
  for (const std::string& assignment : options.sets) {
    settings.push_back(ParseParameterSetting(description.parameters, assignment));
  }
  const bool encodeMp4 = !options.mp4.empty() && ProcessPipe::FoundOnPath("ffmpeg");
  if (!options.mp4.empty() && !encodeMp4) {
    status::Line("note: ffmpeg is not on PATH; skipping --mp4 " + options.mp4);
  }

  {
    const auto context = GLContext::CreateHeadless();
    RenderSession session(plugin, description, options, std::move(settings), encodeMp4);
    session.Run();
  }
  plugin.Deinitialise();

  std::string summary = "rendered " + std::to_string(options.frames) +
                        (options.frames == 1 ? " frame at " : " frames at ") + std::to_string(options.width) +
                        "x" + std::to_string(options.height);
  if (options.every > 0) summary += ", PNGs in " + options.outDir;
  if (encodeMp4) summary += ", MP4 " + options.mp4;
  status::Line(summary);
  return 0;
}
