// Resolution of the benchmark's parameter sets.
#include "ParameterSets.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "SyntheticClip.h"

namespace {

constexpr const char* kMattePrefix = "matte:";
constexpr const char* kLogoMark = "{logo}";

// A 256 x 128 logo picture (two colours, a transparent hole), written once.
const std::string& LogoPath() {
  static const std::string path = [] {
    const std::string file = "/tmp/qor-frame-bench-logo.png";
    const int w = 256, h = 128;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        const bool left = x < w / 2;
        p[0] = left ? 230 : 30;
        p[1] = left ? 40 : 160;
        p[2] = left ? 40 : 230;
        p[3] = (x - 192) * (x - 192) + (y - 64) * (y - 64) < 900 ? 0 : 255;
      }
    if (!stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4))
      throw std::runtime_error("cannot write " + file);
    return file;
  }();
  return path;
}

constexpr int kProbeWidth = 320, kProbeHeight = 180;
// Enough frames for the tracker to find the walking figure and the call-outs to show.
constexpr int kProbeFrames = 12;

std::vector<std::vector<uint8_t>> ProbeFrames(LoadedPlugin& plugin, const ChosenSet& set) {
  InputTexture input(kProbeWidth, kProbeHeight, false);
  HostFramebuffer host(kProbeWidth, kProbeHeight);
  TimedInstance instance(plugin, kProbeWidth, kProbeHeight);
  for (const ParameterSetting& s : set.settings) instance.Set(s);
  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < kProbeFrames; ++f) {
    input.Upload(SyntheticClip::Frame(f, kProbeWidth, kProbeHeight, set.matte));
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

ChosenSet ResolveParameterSet(const std::vector<ParameterDescription>& parameters, const std::string& text) {
  ChosenSet set;
  set.label = text.empty() ? "defaults" : text;
  std::string rest = text;
  if (rest.compare(0, std::strlen(kMattePrefix), kMattePrefix) == 0) {
    set.matte = true;
    rest = rest.substr(std::strlen(kMattePrefix));
  }
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    std::string assignment = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
    const size_t logo = assignment.find(kLogoMark);
    if (logo != std::string::npos) assignment.replace(logo, std::strlen(kLogoMark), LogoPath());
    const std::string name = assignment.substr(0, assignment.find('='));
    if (std::none_of(parameters.begin(), parameters.end(), [&](const auto& p) { return p.name == name; }))
      throw std::invalid_argument("the plug-in has no parameter " + name);
    set.settings.push_back(ParseParameterSetting(parameters, assignment));
  }
  return set;
}

std::vector<ChosenSet> ChooseParameterSets(LoadedPlugin& plugin) {
  const auto& parameters = plugin.Description().parameters;
  std::vector<ChosenSet> sets;
  std::vector<std::vector<uint8_t>> defaults;
  for (const char* line : kParameterSets) {
    ChosenSet set;
    try {
      set = ResolveParameterSet(parameters, line);
    } catch (const std::invalid_argument& e) {
      set.label = line;
      set.skipped = e.what();
      sets.push_back(set);
      continue;
    }
    if (!set.settings.empty()) {
      if (defaults.empty()) defaults = ProbeFrames(plugin, ChosenSet{});
      if (!ChangesPicture(ProbeFrames(plugin, set), defaults))
        set.skipped = "changes nothing in the output yet";
    }
    sets.push_back(set);
  }
  return sets;
}
