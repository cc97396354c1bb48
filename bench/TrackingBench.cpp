// Tracking benchmark: how well the call-outs stay on the walker of the synthetic clip, seen by a
// fixed camera and by a handheld one under a flashing light. For each clip, walking pace and
// parameter set it prints the share of frames whose head call-out centre lies on the walker (and
// the same for the middle call-out), the first frame on him and the mean distance from the head
// call-out to the top of his box. Prints figures and checks nothing.
//
//   qor-tracking-bench [--clip fixed|handheld] [--pace natural|fast] [--frames N] [--size WxH]
//                      [--set Name=value ...] [--picture N file.jpg]
//
// Without --set it measures the defaults, the static-camera settings the README recommends, the
// learned background, the person model and, as the ceiling of the "Person" scope, the walker's
// exact matte in the alpha as a keyer gives it ("Alpha (QorAlpha)"); the last two also with the
// box smoothing of the learned background's set. With --set it measures only the set given, on
// the opaque clip. --picture writes frame N of the first run (its first clip, pace and set) as
// a JPEG: the effect's frame beside its person mask field (white is subject).
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "GLContext.h"
#include "TrackingProbe.h"

namespace {

using trackingprobe::Setting;

struct Named {
  std::string label;
  std::vector<Setting> settings;
  bool keyed = false;  // the clip carries the walker's matte in its alpha
};

// The static-camera settings of the README's tips (the motion field), the learned background as
// the real-footage demo sets it, and the person model.
const std::vector<Setting> kStaticCamera = {
    {"Blob_Smooth", 0.2f}, {"Motion_Decay", 0.7f}, {"Motion_Sens", 0.8f}, {"Threshold", 0.2f}};
const std::vector<Setting> kBackground = {{"Scope", 1.0f}, {"Mask_Source", 2.0f}, {"Blob_Smooth", 0.2f}};
const std::vector<Setting> kPersonModel = {{"Scope", 1.0f}, {"Mask_Source", 3.0f}};
const std::vector<Setting> kPersonModelSmooth = {
    {"Scope", 1.0f}, {"Mask_Source", 3.0f}, {"Blob_Smooth", 0.2f}};
const std::vector<Setting> kKeyed = {{"Scope", 1.0f}, {"Mask_Source", 0.0f}};
const std::vector<Setting> kKeyedSmooth = {{"Scope", 1.0f}, {"Mask_Source", 0.0f}, {"Blob_Smooth", 0.2f}};

std::string Describe(const std::vector<Setting>& settings) {
  if (settings.empty()) return "defaults";
  std::string text;
  for (const Setting& s : settings) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", s.value);
    text += (text.empty() ? "" : " ") + s.name + "=" + value;
  }
  return text;
}

// The frame and, beside it, the mask field scaled to the frame's height (nearest texel).
bool WritePicture(const std::string& path, const trackingprobe::Snapshot& shot, int width, int height) {
  if (shot.output.empty() || shot.maskWidth < 1) return false;
  const int maskWidth = std::max(1, shot.maskWidth * height / shot.maskHeight);
  const int gap = 8, total = width + gap + maskWidth;
  std::vector<uint8_t> rgb(std::size_t(total) * height * 3, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(std::size_t(y) * total + x) * 3 + c] = shot.output[(std::size_t(y) * width + x) * 4 + c];
    const int my = std::min(shot.maskHeight - 1, y * shot.maskHeight / height);
    for (int x = 0; x < maskWidth; ++x) {
      const int mx = std::min(shot.maskWidth - 1, x * shot.maskWidth / maskWidth);
      const uint8_t v = shot.mask[std::size_t(my) * shot.maskWidth + mx];
      for (int c = 0; c < 3; ++c) rgb[(std::size_t(y) * total + width + gap + x) * 3 + c] = v;
    }
  }
  return stbi_write_jpg(path.c_str(), total, height, 3, rgb.data(), 85) != 0;
}

[[noreturn]] void Usage(const std::string& problem) {
  std::fprintf(stderr,
               "qor-tracking-bench: %s\n"
               "usage: qor-tracking-bench [--clip fixed|handheld] [--pace natural|fast] [--frames N]\n"
               "                          [--size WxH] [--set Name=value ...] [--picture N file.jpg]\n",
               problem.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<SyntheticClip::Pace> paces = {SyntheticClip::Pace::kNatural, SyntheticClip::Pace::kFast};
  std::vector<std::string> clips = {"fixed", "handheld"};
  int frames = 240, width = 480, height = 270;
  std::vector<Setting> custom;
  trackingprobe::Snapshot snapshot;
  std::string picture;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage("'" + arg + "' needs a value");
    const std::string value = argv[++i];
    const std::string bad = "bad argument '" + arg + " " + value + "'";
    if (arg == "--clip") {
      if (value != "fixed" && value != "handheld") Usage(bad);
      clips = {value};
    } else if (arg == "--pace") {
      if (value != "natural" && value != "fast") Usage(bad);
      paces = {value == "fast" ? SyntheticClip::Pace::kFast : SyntheticClip::Pace::kNatural};
    } else if (arg == "--frames") {
      frames = std::atoi(value.c_str());
      if (frames <= 0) Usage(bad);
    } else if (arg == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) Usage(bad);
    } else if (arg == "--picture") {
      snapshot.frame = std::atoi(value.c_str());
      if (snapshot.frame < 0 || i + 1 >= argc) Usage(bad);
      picture = argv[++i];
    } else if (arg == "--set") {
      const size_t equals = value.find('=');
      if (equals == std::string::npos) Usage(bad);
      custom.push_back({value.substr(0, equals), std::strtof(value.c_str() + equals + 1, nullptr)});
    } else {
      Usage(bad);
    }
  }
  std::vector<Named> sets;
  if (custom.empty()) {
    sets.push_back({"defaults", {}});
    sets.push_back({"static camera", kStaticCamera});
    sets.push_back({"background", kBackground});
    sets.push_back({"person model", kPersonModel});
    sets.push_back({"person model", kPersonModelSmooth});
    sets.push_back({"keyed matte", kKeyed, true});
    sets.push_back({"keyed matte", kKeyedSmooth, true});
  } else {
    sets.push_back({"custom", custom});
  }
  try {
    const auto context = GLContext::CreateHeadless();
    std::printf("tracking: head call-out centre on the walker, %d frames at %dx%d, 30 fps\n", frames, width,
                height);
    for (const std::string& kind : clips) {
      for (const SyntheticClip::Pace pace : paces) {
        for (const Named& set : sets) {
          const trackingprobe::Clip clip =
              kind == "handheld"
                  ? trackingprobe::HandheldWalker(width, height, frames, 30.0, pace, set.keyed)
                  : trackingprobe::SyntheticWalker(width, height, frames, 30.0, pace, set.keyed);
          const bool keep = !picture.empty() && snapshot.output.empty();
          const trackingprobe::Result r =
              trackingprobe::Measure(clip, set.settings, keep ? &snapshot : nullptr);
          if (keep && !WritePicture(picture, snapshot, width, height)) {
            std::fprintf(stderr, "qor-tracking-bench: could not write frame %d to %s\n", snapshot.frame,
                         picture.c_str());
            return 1;
          }
          std::printf(
              "  %-30s %-14s head on subject %5.1f%%  middle %5.1f%%  first on frame %3d  mean head offset "
              "%5.1f px  (%s)\n",
              clip.name.c_str(), set.label.c_str(), 100.0 * r.HeadShare(), 100.0 * r.MiddleShare(),
              r.firstHeadOn + 1, r.meanHeadDistancePx, Describe(set.settings).c_str());
          std::fflush(stdout);
        }
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qor-tracking-bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
