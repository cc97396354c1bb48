// Change benchmark: the wall time of the frame in which a VJ changes a setting, as the host feels
// it (PROCESS_OPENGL up to glFinish), at 1280 x 720. After steady frames, one frame switches the
// logo to a picture that makes the largest logo texture (4096 x 4096, reduced to 1024 x 1024) and
// every caption of the call-out effect to two of the longest accepted lines drawn with an
// embedded TrueType font; then frames run on while the logo is decoded in the background and
// uploaded in slices. A second run switches the font only;
// then the studio and the volume shading are switched on for the first time each.
// The same steady frames of a pass-through effect are timed for comparison. Figures only.
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GLContext.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "Plugin.h"
#include "PluginInstance.h"
#include "PluginMetadata.h"
#include "SyntheticClip.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSteadyFrames = 30;
constexpr int kAfterFrames = 240;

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
    instance_ = std::make_unique<PluginInstance>(plugin_, ffgl::FFGLViewportStruct{0, 0, kWidth, kHeight});
  }
  ~Session() {
    instance_->Deinstantiate();
    plugin_.Deinitialise();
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
  int frame_ = 0;
};

// A logo that makes the largest texture: 4096 x 4096 (reduced by 4 to 1024 x 1024), a gradient
// (JPEG: quick to write, within the file limit).
std::string WriteLargestLogo() {
  const std::string path = "/tmp/qor-change-bench-logo.jpg";
  const int w = 4096, h = 4096;
  std::vector<uint8_t> px(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 255 / w);
      p[1] = uint8_t(y * 255 / h);
      p[2] = uint8_t((x ^ y) & 255);
      p[3] = uint8_t(std::min(255, std::min(x, y) / 4));
    }
  if (!stbi_write_jpg(path.c_str(), w, h, 4, px.data(), 90)) std::fprintf(stderr, "could not write %s\n", path.c_str());
  return path;
}

void Report(const char* what, double changeMs, const std::vector<double>& after) {
  const double worst = *std::max_element(after.begin(), after.end());
  double sum = 0;
  for (double v : after) sum += v;
  std::printf("%s: change frame %.1f ms; next %zu frames: worst %.1f ms, mean %.1f ms\n", what, changeMs,
              after.size(), worst, sum / double(after.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qor-change-bench <effect plug-in> <pass-through plug-in>\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  auto context = GLContext::CreateHeadless();
  std::printf("renderer: %s, %dx%d\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), kWidth, kHeight);
  const std::string logo = WriteLargestLogo();
  // The longest accepted line: 256 characters, wide letters. Each caption gets two of them, the
  // second followed by the rest of a pasted text, which is dropped (the line break must come
  // within the bytes of a text that are read).
  std::string line;
  while (line.size() < 256) line += "WM\xC3\x89 ";
  line = line.substr(0, 256);
  const std::string caption = line + "|" + line + std::string(100000, 'X');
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
    std::vector<Change> changes = {{"Logo", logo}};
    for (const char* slot : {"Top_Left", "Top_Right", "Bottom_Left", "Bottom_Right", "Tags"})
      changes.push_back({slot, caption});
    const double change = fx.Frame(changes);
    std::vector<double> after;
    for (int i = 0; i < kAfterFrames; ++i) after.push_back(fx.Frame());
    Report("logo 4096x4096 + ten 256-character lines", change, after);

    const double font = fx.Frame({{"Font", "", 2.0f}});
    after.clear();
    for (int i = 0; i < 30; ++i) after.push_back(fx.Frame());
    Report("font switch with ten 256-character lines", font, after);

    // A feature switched on for the first time: its program variants draw for the first time.
    for (const char* feature : {"Studio_3D", "Volume_3D"}) {
      const double on = fx.Frame({{feature, "", 1.0f}});
      after.clear();
      for (int i = 0; i < 30; ++i) after.push_back(fx.Frame());
      Report((std::string(feature) + " on, first time").c_str(), on, after);
      fx.Frame({{feature, "", 0.0f}});
      fx.Steady(10);
    }
  }
  return 0;
}
