// Resolution of the benchmark's parameter sets.
#include "ParameterSets.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "SyntheticClip.h"

namespace {

constexpr int kProbeWidth = 320, kProbeHeight = 180;
// Enough frames for the tracker to find the walking figure and the call-outs to show.
constexpr int kProbeFrames = 12;

std::vector<std::vector<uint8_t>> ProbeFrames(LoadedPlugin& plugin,
                                              const std::vector<ParameterSetting>& settings) {
  InputTexture input(kProbeWidth, kProbeHeight, false);
  HostFramebuffer host(kProbeWidth, kProbeHeight);
  TimedInstance instance(plugin, kProbeWidth, kProbeHeight);
  for (const ParameterSetting& s : settings) instance.Set(s);
  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < kProbeFrames; ++f) {
    input.Upload(SyntheticClip::Frame(f, kProbeWidth, kProbeHeight, false));
    instance.Render(input, host);
    frames.push_back(host.ReadTopDown());
  }
  return frames;
}

// Two instances with the same parameters do not render quite the same pictures (about 0.05% of
// the pixels differ, from the clock-driven parts); a parameter change counts when, on some frame, more than
// 0.2% of the pixels differ by more than 24 levels in a channel (the golden frames' rule).
bool ChangesPicture(const std::vector<std::vector<uint8_t>>& a, const std::vector<std::vector<uint8_t>>& b) {
  constexpr int kFarLevels = 24;
  constexpr double kFarShare = 0.002;
  for (size_t f = 0; f < a.size(); ++f) {
    size_t far = 0;
    for (size_t i = 0; i + 3 < a[f].size(); i += 4) {
      for (size_t c = 0; c < 4; ++c) {
        if (std::abs(int(a[f][i + c]) - int(b[f][i + c])) > kFarLevels) {
          ++far;
          break;
        }
      }
    }
    if (double(far) > kFarShare * double(a[f].size() / 4)) return true;
  }
  return false;
}

}  // namespace

std::vector<ChosenSet> ChooseParameterSets(LoadedPlugin& plugin) {
  const auto& parameters = plugin.Description().parameters;
  std::vector<ChosenSet> sets;
  std::vector<std::vector<uint8_t>> defaults;
  for (const char* assignment : kParameterSets) {
    ChosenSet set;
    const std::string text = assignment;
    set.label = text.empty() ? "defaults" : text;
    sets.push_back(set);
    if (text.empty()) continue;
    const std::string name = text.substr(0, text.find('='));
    if (std::none_of(parameters.begin(), parameters.end(), [&](const auto& p) { return p.name == name; })) {
      sets.back().skipped = "the plug-in has no parameter " + name;
      continue;
    }
    try {
      sets.back().settings.push_back(ParseParameterSetting(parameters, text));
    } catch (const std::invalid_argument& e) {
      sets.back().skipped = e.what();
      continue;
    }
    if (defaults.empty()) defaults = ProbeFrames(plugin, {});
    if (!ChangesPicture(ProbeFrames(plugin, sets.back().settings), defaults)) {
      sets.back().skipped = "changes nothing in the output yet";
    }
  }
  return sets;
}
