// `ffgl-run info <plugin>`: the global metadata report on stdout.
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "Commands.h"
#include "InfoReport.h"
#include "Plugin.h"
#include "PluginMetadata.h"

// Loads one plug-in, collects its description between Initialise and Deinitialise, and writes the
// formatted report to stdout. Bad arguments are rejected before the plug-in is loaded.
int RunInfo(const std::vector<std::string>& args) {
  if (args.size() != 1) throw std::invalid_argument("info needs exactly one plug-in path");
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::u8path(args[0]), error)) {
    throw std::invalid_argument("plug-in file '" + args[0] + "' does not exist");
  }
  Plugin plugin(args[0]);
  plugin.Initialise();
  const PluginDescription description = DescribePlugin(plugin);
  plugin.Deinitialise();
  const std::string report = FormatInfoReport(description);
  // fwrite may only fill the buffer, so the flush is checked too; a full disk can first show up
  // there.
  if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() || std::fflush(stdout) != 0) {
    throw std::runtime_error("cannot write the report to stdout");
  }
  return 0;
}
