// Change benchmark: the wall time of the frame in which a VJ changes a setting, as the host feels
// it (PROCESS_OPENGL up to glFinish), at 1280 x 720. After steady frames, one frame switches the
// logo to a picture that makes the largest logo texture (4096 x 4096, reduced to 1024 x 1024) and
// a caption of the call-out effect to two of the longest accepted lines drawn with an embedded
// TrueType font; then frames run on while the logo is decoded in the background and uploaded in
// slices. That is done five times (alternating two pictures and two texts: a single frame on a
// shared machine is noisy), then five times with every caption changed in the same frame, then
// five font switches; then the studio and the volume shading are switched on for the first time
// each. Each change frame is reported as it is and against the frames just before it. Last, a
// host closing a deck mid-show: DEINSTANTIATE_GL of the last instance in the frame after its logo
// changed to the largest picture (the decode then runs on the background loader) while two other
// threads keep both cores busy, against the same release with no decode under way (alone with
// --last-release). The same steady frames of a pass-through effect are timed for comparison. With
// --first-use: the GL initialisation and the first switch of each optional feature. Figures only.
#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GLContext.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "Plugin.h"
#include "PluginInstance.h"
#include "PluginMetadata.h"
#include "SyntheticClip.h"
#include "ThreadTimes.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSteadyFrames = 30;
constexpr int kChanges = 5;
constexpr int kAfterFrames = 60;
// The machine's speed drifts: each change frame is also compared with the mean of the frames
// just before it.
constexpr int kFramesBefore = 3;
constexpr int kReleases = 7;

struct Change {
  std::string name;
  std::string text;   // text and file parameters
  float value = 0.f;  // others
};

class Session {
 public:
  explicit Session(const std::string& path)
      : plugin_(path), input_(kWidth, kHeight, false), host_(kWidth, kHeight) {
    plugin_.Initialise();
    description_ = DescribePlugin(plugin_);
    const auto start = std::chrono::steady_clock::now();
    instance_ = std::make_unique<PluginInstance>(plugin_, ffgl::FFGLViewportStruct{0, 0, kWidth, kHeight});
    initMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  // Wall milliseconds of the instance's GL initialisation (INSTANTIATE_GL).
  double InitMs() const { return initMs_; }
  ~Session() {
    if (instance_) instance_->Deinstantiate();
    plugin_.Deinitialise();
  }

  // Milliseconds of DEINSTANTIATE_GL: wall time, and of it the time the thread was blocked.
  std::pair<double, double> Release() {
    const ThreadTimes before = ThisThreadTimes();
    const auto start = std::chrono::steady_clock::now();
    instance_->Deinstantiate();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    instance_.reset();
    return {ms, BlockedMs(ms, before, ThisThreadTimes())};
  }

  void Set(const Change& c) {
    for (uint32_t i = 0; i < description_.parameters.size(); ++i) {
      if (description_.parameters[i].name != c.name) continue;
      ffgl::SetParameterStruct set = {};
      set.ParameterNumber = i;
      set.NewParameterValue = description_.parameters[i].CarriesText() ? MixedPointer(c.text.c_str())
                                                                       : MixedUInt(ffgl::FloatBits(c.value));
      plugin_.CallForSuccess(ffgl::FF_SET_PARAMETER, MixedPointer(&set), instance_->Id());
    }
  }

  // Wall milliseconds of one frame, up to glFinish; the changes go out just before it.
  double Frame(const std::vector<Change>& changes = {}) {
    input_.Upload(SyntheticClip::Frame(frame_, kWidth, kHeight, false));
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (const Change& c : changes) Set(c);
    double time = frame_ / 60.0;
    plugin_.CallForSuccess(ffgl::FF_SET_TIME, MixedPointer(&time), instance_->Id());
    host_.BindAndClear();
    ffgl::FFGLTextureStruct texture = input_.Description();
    ffgl::FFGLTextureStruct* list[1] = {&texture};
    ffgl::ProcessOpenGLStruct frame{1, list, host_.Name()};
    plugin_.CallForSuccess(ffgl::FF_PROCESS_OPENGL, MixedPointer(&frame), instance_->Id());
    glFinish();
    ++frame_;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  double Steady(int frames) {
    double sum = 0;
    for (int i = 0; i < frames; ++i) sum += Frame();
    return sum / frames;
  }

 private:
  Plugin plugin_;
  InputTexture input_;
  HostFramebuffer host_;
  PluginDescription description_;
  std::unique_ptr<PluginInstance> instance_;
  double initMs_ = 0;
  int frame_ = 0;
};

// A logo that makes the largest texture: 4096 x 4096 (reduced by 4 to 1024 x 1024), a gradient
// (JPEG: quick to write, within the file limit); `variant` changes the picture.
std::string WriteLargestLogo(int variant) {
  const std::string path = "/tmp/qor-change-bench-logo-" + std::to_string(variant) + ".jpg";
  const int w = 4096, h = 4096;
  std::vector<uint8_t> px(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
      p[0] = uint8_t((variant ? w - 1 - x : x) * 255 / w);
      p[1] = uint8_t(y * 255 / h);
      p[2] = uint8_t((x ^ y) & 255);
      p[3] = uint8_t(std::min(255, std::min(x, y) / 4));
    }
  if (!stbi_write_jpg(path.c_str(), w, h, 4, px.data(), 90))
    std::fprintf(stderr, "could not write %s\n", path.c_str());
  return path;
}

// The longest accepted line, 256 characters of wide letters (`letters` repeated), twice: the
// second followed by the rest of a pasted text, which is dropped (the line break must come
// within the bytes of a text that are read).
std::string LongCaption(const std::string& letters) {
  std::string line;
  while (line.size() < 256) line += letters;
  line = line.substr(0, 256);
  return line + "|" + line + std::string(100000, 'X');
}

struct Figures {
  std::vector<double> before;  // per change: the mean of the frames just before it
  std::vector<double> change;
  std::vector<double> after;

  // Frames before the change, the change frame, then `afterFrames` frames.
  void Measure(Session& fx, const std::vector<Change>& changes, int afterFrames) {
    double sum = 0;
    for (int i = 0; i < kFramesBefore; ++i) sum += fx.Frame();
    before.push_back(sum / kFramesBefore);
    change.push_back(fx.Frame(changes));
    for (int i = 0; i < afterFrames; ++i) after.push_back(fx.Frame());
  }

  void Report(const char* what) const {
    std::vector<double> sorted = change, extra;
    for (std::size_t i = 0; i < change.size(); ++i) extra.push_back(change[i] - before[i]);
    std::sort(sorted.begin(), sorted.end());
    std::sort(extra.begin(), extra.end());
    double sum = 0;
    for (double v : after) sum += v;
    std::printf(
        "%s, %zu changes: change frame median %.1f ms (%.1f to %.1f), %+.1f ms over the frames before it "
        "(median; %+.1f to %+.1f); the %zu frames after them: mean %.1f ms, worst %.1f ms\n",
        what, sorted.size(), sorted[sorted.size() / 2], sorted.front(), sorted.back(),
        extra[extra.size() / 2], extra.front(), extra.back(), after.size(), sum / double(after.size()),
        *std::max_element(after.begin(), after.end()));
  }
};

// Two threads that keep both cores busy while they live.
class BusyCores {
 public:
  BusyCores() {
    for (auto& t : threads_)
      t = std::thread([this] {
        volatile unsigned spin = 0;
        while (busy_) spin = spin + 1;
      });
  }
  ~BusyCores() {
    busy_ = false;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> busy_{true};
  std::thread threads_[2];
};

void ReportReleases(const char* what, std::vector<std::pair<double, double>> ms) {
  std::sort(ms.begin(), ms.end());
  double blocked = 0.0;
  for (const auto& m : ms) blocked = std::max(blocked, m.second);
  std::printf("%s, %zu releases: median %.1f ms (%.1f to %.1f), blocked at most %.1f ms\n", what, ms.size(),
              ms[ms.size() / 2].first, ms.front().first, ms.back().first, blocked);
}

// The last instance released while two threads keep both cores busy, in turn with and without
// the decode of one of `logos` under way.
void LastRelease(const std::string& effect, const std::string (&logos)[2]) {
  std::vector<std::pair<double, double>> plain, decoding;
  for (int round = 0; round < kReleases; ++round) {
    for (bool decode : {false, true}) {
      Session fx(effect);
      fx.Steady(5);
      if (decode) fx.Frame({{"Logo", logos[round % 2]}});
      fx.Frame();  // the decode is posted in the frame after the change
      BusyCores busy;
      (decode ? decoding : plain).push_back(fx.Release());
    }
  }
  ReportReleases("last instance released, two busy threads, no decode under way", plain);
  ReportReleases("last instance released, two busy threads, logo 4096x4096 decoding", decoding);
}

}  // namespace

// First use: the GL initialisation, then each optional feature switched on for the first time in
// the process (the frames in which its programs first draw; run with MESA_SHADER_CACHE_DISABLE=true
// for a machine whose shader cache is empty), against the median steady frame before it.
int FirstUse(const std::string& effect) {
  const std::string logo = "/tmp/qor-change-bench-logo-small.jpg";
  std::vector<uint8_t> px(256 * 256 * 4);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i % 4 == 3 ? 255 : (i * 7) % 251);
  if (!stbi_write_jpg(logo.c_str(), 256, 256, 4, px.data(), 90))
    std::fprintf(stderr, "could not write %s\n", logo.c_str());
  Session fx(effect);
  std::printf("GL initialisation: %.0f ms\n", fx.InitMs());
  const double first = fx.Frame();
  std::printf("first frame: %.0f ms\n", first);
  fx.Steady(10);
  const struct {
    const char* name;
    std::vector<Change> on, off;
  } features[] = {
      {"Studio_3D 1", {{"Studio_3D", "", 1.0f}}, {{"Studio_3D", "", 0.0f}}},
      {"Volume_3D 1", {{"Volume_3D", "", 1.0f}}, {{"Volume_3D", "", 0.0f}}},
      {"Insets 3, Panel_Bar 1",
       {{"Insets", "", 3.0f}, {"Panel_Bar", "", 1.0f}},
       {{"Insets", "", 2.0f}, {"Panel_Bar", "", 0.0f}}},
      {"Background mask",
       {{"Scope", "", 1.0f}, {"Mask_Source", "", 2.0f}},
       {{"Scope", "", 0.0f}, {"Mask_Source", "", 0.0f}}},
      {"Sand Dust debris",
       {{"Material", "", 10.0f}, {"Debris", "", 1.0f}},
       {{"Material", "", 0.0f}, {"Debris", "", 0.35f}}},
      {"logo", {{"Logo", logo}}, {{"Logo", ""}}},
  };
  for (const auto& f : features) {
    std::vector<double> steady;
    for (int i = 0; i < 15; ++i) steady.push_back(fx.Frame());
    std::sort(steady.begin(), steady.end());
    const double median = steady[steady.size() / 2];
    // The switch frame and the frames after it: a logo is decoded in the background first.
    double worst = fx.Frame(f.on);
    int worstAt = 0;
    for (int i = 1; i < 10; ++i) {
      const double ms = fx.Frame();
      if (ms > worst) worst = ms, worstAt = i;
    }
    std::printf(
        "%s, first time: worst of the 10 frames from the switch %.0f ms (frame %d), %.1f x the median "
        "steady frame before it (%.1f ms)\n",
        f.name, worst, worstAt, worst / median, median);
    fx.Frame(f.off);
    fx.Steady(5);
  }
  return 0;
}

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 3 && std::string(argv[1]) == "--first-use") {
    auto context = GLContext::CreateHeadless();
    return FirstUse(argv[2]);
  }
  if (argc == 3 && std::string(argv[1]) == "--last-release") {
    auto context = GLContext::CreateHeadless();
    LastRelease(argv[2], {WriteLargestLogo(0), WriteLargestLogo(1)});
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: qor-change-bench <effect plug-in> <pass-through plug-in>\n"
                 "       qor-change-bench --first-use <effect plug-in>\n"
                 "       qor-change-bench --last-release <effect plug-in>\n");
    return 2;
  }
  auto context = GLContext::CreateHeadless();
  std::printf("renderer: %s, %dx%d\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), kWidth,
              kHeight);
  const std::string logos[2] = {WriteLargestLogo(0), WriteLargestLogo(1)};
  const std::string captions[2] = {LongCaption("WM\xC3\x89 "), LongCaption("MW\xC3\x88 ")};
  {
    Session pass(argv[2]);
    pass.Steady(10);
    std::printf("pass-through steady: %.1f ms/frame\n", pass.Steady(kSteadyFrames));
  }
  {
    Session fx(argv[1]);
    fx.Set({"Font", "", 4.0f});
    fx.Steady(10);
    std::printf("effect steady: %.1f ms/frame\n", fx.Steady(kSteadyFrames));
    // A VJ's change: the logo to the other picture (decoded, reduced and uploaded anew) and one
    // caption to the other long text, the other captions at their defaults. The first change also
    // draws the logo's program for the first time in the process.
    Figures logoAndCaption;
    for (int round = 0; round < kChanges; ++round)
      logoAndCaption.Measure(fx, {{"Logo", logos[round % 2]}, {"Top_Left", captions[round % 2]}},
                             kAfterFrames);
    logoAndCaption.Report("logo 4096x4096 + one caption to two 256-character lines");

    // The same with every caption changed in the same frame, as a preset would.
    Figures logoAndText;
    for (int round = 0; round < kChanges; ++round) {
      std::vector<Change> changes = {{"Logo", logos[round % 2]}};
      for (const char* slot : {"Top_Left", "Top_Right", "Bottom_Left", "Bottom_Right", "Tags"})
        changes.push_back({slot, captions[round % 2]});
      logoAndText.Measure(fx, changes, kAfterFrames);
    }
    logoAndText.Report("logo 4096x4096 + ten 256-character lines");

    Figures font;
    for (int round = 0; round < kChanges; ++round)
      font.Measure(fx, {{"Font", "", round % 2 ? 4.0f : 2.0f}}, 30);
    font.Report("font switch with ten 256-character lines");

    // A feature switched on for the first time: its program variants draw for the first time.
    for (const char* feature : {"Studio_3D", "Volume_3D"}) {
      Figures first;
      first.Measure(fx, {{feature, "", 1.0f}}, 30);
      first.Report((std::string(feature) + " on, first time").c_str());
      fx.Frame({{feature, "", 0.0f}});
      fx.Steady(10);
    }
  }
  LastRelease(argv[1], logos);
  return 0;
}
