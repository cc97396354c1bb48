// `ffgl-run render <plugin> [options]`: checks the arguments that can be checked without the
// plug-in, loads and describes the plug-in, creates the GL context, runs a render session and
// prints a one-line summary.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <stdexcept>

#include "Commands.h"
#include "GLContext.h"
#include "Mp4Encoder.h"
#include "ParameterValue.h"
#include "Plugin.h"
#include "PluginMetadata.h"
#include "ProcessPipe.h"
#include "RenderOptions.h"
#include "RenderSession.h"
#include "Status.h"

namespace {

// Drives one render from command-line words to a printed summary. Options are parsed and checked
// first, then the plug-in is loaded, initialised and described, and its parameter list is used to
// interpret the --set assignments. Only then are the output folder, the GL context and the session
// made. The session's frame times are carried out of its scope for the summary, and failures leave
// as exceptions, so a return means success.
std::string Milliseconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", value);
  return text;
}

// Takes encodedMp4 separately from options.mp4, so a file skipped for lack of ffmpeg is not
// reported as written.
std::string Summary(const RenderOptions& options, const std::vector<double>& frameMs, bool encodedMp4) {
  std::string summary = "rendered " + std::to_string(options.frames) + (options.frames == 1 ? " frame" : " frames") +
                        " at " + std::to_string(options.width) + "x" + std::to_string(options.height);
  // Without samples the mean would divide by zero and max_element would return an end iterator
  // that must not be dereferenced.
  if (!frameMs.empty()) {
    const double mean = std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / double(frameMs.size());
    summary += ", frame time mean " + Milliseconds(mean) + ", worst " +
               Milliseconds(*std::max_element(frameMs.begin(), frameMs.end()));
  }
  if (options.every > 0) summary += ", PNGs in " + options.outDir;
  if (encodedMp4) summary += ", MP4 " + options.mp4;
  return summary;
}

}  // namespace

int RunRender(const std::vector<std::string>& args) {
  const RenderOptions options = ParseRenderOptions(args);
  std::error_code error;
  // With an error_code, exists returns false rather than throwing when the path cannot be
  // examined, so that case is reported here too.
  if (!std::filesystem::exists(std::filesystem::u8path(options.plugin), error)) {
    throw std::invalid_argument("plug-in file '" + options.plugin + "' does not exist");
  }
  // These are the same seven values RenderSession gives to OpenFrameSource; keep both lists in
  // step.
  CheckFrameSource({options.input, options.width, options.height, options.alphaMatte, options.frames, options.fps,
                    options.pace});
  const bool encodeMp4 = !options.mp4.empty() && ProcessPipe::FoundOnPath("ffmpeg");
  if (!options.mp4.empty() && !encodeMp4) {
    status::Line("note: ffmpeg is not on PATH; skipping --mp4 " + options.mp4);
  }

  Plugin plugin(options.plugin);
  plugin.Initialise();
  if (plugin.Info().PluginType != ffgl::FF_EFFECT) {
    throw std::runtime_error("render drives effect plug-ins (type 0); this plug-in has type " +
                             std::to_string(plugin.Info().PluginType));
  }
  // The session keeps references to this description and to options, so both must outlive it.
  const PluginDescription description = DescribePlugin(plugin);
  std::vector<ParameterSetting> settings;
  for (const std::string& assignment : options.sets) {
    // Parsed before any GL work, so a bad assignment ends the command early. The order of the
    // assignments is kept.
    settings.push_back(ParseParameterSetting(description.parameters, assignment));
  }
  // Only a command line found right makes the output's folder.
  if (encodeMp4) Mp4Encoder::PrepareOutput(options.mp4);

  std::vector<double> frameMs;
  {
    // The block fixes the teardown order: the session goes first, while the context still exists,
    // then the context, and only afterwards is the plug-in deinitialised.
    const auto context = GLContext::CreateHeadless();
    RenderSession session(plugin, description, options, std::move(settings), encodeMp4);
    session.Run();
    // Copied, because the session that owns the vector ends with this block.
    frameMs = session.FrameMilliseconds();
  }
  plugin.Deinitialise();
  status::Line(Summary(options, frameMs, encodeMp4));
  return 0;
}
