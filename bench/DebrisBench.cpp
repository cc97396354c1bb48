// Debris benchmark: the cost of the whole debris stage (simulation, atlas and composite) at one
// output size with "Sand Dust" at `Debris` 1 (the most pieces), against a one-pass copy of the
// frame (one textured full-screen draw) measured in the same run, for the splatted composite the
// plug-in uses and for the per-pixel reference. Wall-clock per frame up to glFinish (llvmpipe
// rasterises late, so GPU timer queries would miss most of the work). With the plug-in given, it
// also times whole plug-in frames with and without debris. It prints figures and checks nothing.
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CopyPass.h"
#include "DebrisReference.h"
#include "DebrisStage.h"
#include "FrameGeometry.h"
#include "GLContext.h"
#include "HostGLState.h"
#include "ParameterValue.h"
#include "Statistics.h"
#include "SyntheticClip.h"
#include "TimedInstance.h"

namespace {

constexpr int kWarmUpFrames = 120;  // two seconds at 60 fps: the pieces reach their steady number
constexpr float kFrameStep = 1.0f / 60.0f;
constexpr int kSandDust = 8;        // material row

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs each job `count` times, round after round so that all see the same machine load; every
// run is timed wall-clock from a finished pipeline to glFinish.
std::vector<Spread> Time(int count, const std::vector<std::function<void()>>& jobs) {
  std::vector<std::vector<double>> wall(jobs.size());
  for (int i = 0; i < count; ++i) {
    for (size_t j = 0; j < jobs.size(); ++j) {
      glFinish();
      const double start = WallMs();
      jobs[j]();
      glFinish();
      wall[j].push_back(WallMs() - start);
    }
  }
  std::vector<Spread> out;
  for (const auto& samples : wall) out.push_back(Summarise(samples));
  return out;
}

// A texture of `w` x `h` RGBA8 from a function of the pixel.
GLuint MakeTexture(int w, int h, GLenum format, const std::function<void(int, int, float*)>& texel) {
  std::vector<float> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) texel(x, y, &px[(size_t(y) * w + x) * 4]);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, GL_RGBA, GL_FLOAT, px.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return tex;
}

int LivePieces(const fx::DebrisStage& stage) {
  std::vector<float> texels(size_t(fx::DebrisState::kPieces) * 4);
  glBindTexture(GL_TEXTURE_2D, stage.State().Current(1));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  int live = 0;
  for (int i = 0; i < fx::DebrisState::kPieces; ++i) live += texels[size_t(i) * 4] > 0.0f;
  return live;
}

// The debris stage on its own, fed with hand-made fields where every point is on a moving
// outline under an opaque effect: every dead piece is born as soon as its spawn hash allows. Each
// stage run is one host call's worth of work: inside a host-state scope, into the host's framebuffer.
void BenchStage(int width, int height, int frames) {
  HostFramebuffer host(width, height);
  InputTexture input(width, height, false);
  input.Upload(SyntheticClip::Frame(0, width, height, false));
  const CopyPass copy;
  ffglex::ScreenQuad quad;
  fx::DebrisStage stage;
  fx::DebrisReference reference;
  bool ready = false;
  {
    ffglex::HostGLScope hostState(host.Name());
    ready = quad.Initialise() && stage.Prepare(fx::kDebrisMaterials[kSandDust], width, height, width, height) &&
            reference.Compile();
  }
  if (!ready) {
    std::fprintf(stderr, "debris stage could not be prepared\n");
    std::exit(1);
  }
  const int fieldH = fx::FieldSizeFor(width, height).height;
  const GLuint field = MakeTexture(fx::kFieldWidth, fieldH, GL_RGBA16F, [](int, int, float* t) {
    t[0] = 0.0f, t[1] = 0.0f, t[2] = 0.5f, t[3] = 0.0f;
  });
  const GLuint phys = MakeTexture(fx::kFieldWidth, fieldH, GL_RGBA16F, [](int x, int, float* t) {
    t[0] = x < fx::kFieldWidth / 2 ? 0.4f : -0.4f, t[1] = 0.5f, t[2] = 0.0f, t[3] = 0.0f;
  });
  {
    // The effect output: an opaque picture with some structure for the atlas and the lighting.
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &px[(size_t(y) * width + x) * 4];
        p[0] = uint8_t(x * 255 / width), p[1] = uint8_t(y * 255 / height), p[2] = uint8_t((x ^ y) & 255), p[3] = 255;
      }
    glBindTexture(GL_TEXTURE_2D, stage.EffectTexture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  fx::DebrisParams params;
  params.row = kSandDust;
  params.amount = 1.0f;
  const fx::DebrisFields fields{field, phys, field, false};
  const GLint viewport[4] = {0, 0, width, height};
  const fx::DebrisMaterial& sand = fx::kDebrisMaterials[kSandDust];

  // Both draw every pixel of the host's framebuffer, so it is cleared once.
  host.BindAndClear();
  auto inFrame = [&](const std::function<void()>& work) {
    ffglex::HostGLScope hostState(host.Name());
    work();
  };
  auto copyFrame = [&] { copy.Draw(input.Description(), host.Name(), width, height); };
  auto stageFrame = [&] { inFrame([&] { stage.Run(quad, fields, params, kFrameStep, viewport); }); };
  auto simulationFrame = [&] { inFrame([&] { stage.Simulate(quad, fields, params, kFrameStep); }); };
  auto referenceFrame = [&] {
    inFrame([&] {
      stage.Simulate(quad, fields, params, kFrameStep);
      reference.Draw(quad, stage, sand, kFrameStep, stage.Clock().ptime, viewport);
    });
  };
  for (int f = 0; f < kWarmUpFrames; ++f) stageFrame();
  const int live = LivePieces(stage);
  const auto t = Time(frames, {copyFrame, stageFrame, simulationFrame});
  const int referenceRounds = std::max(3, frames / 10);
  const auto r = Time(referenceRounds, {copyFrame, referenceFrame});

  std::printf("debris stage at %dx%d, \"Sand Dust\", Debris 1, %d of %d pieces alive\n", width, height, live,
              fx::DebrisState::kPieces);
  std::printf("wall-clock ms to glFinish, median (p25-p75) of %d rounds\n", frames);
  auto line = [](const char* what, const Spread& job, const Spread& copy) {
    std::printf("  %-36s %8.2f (%.2f-%.2f)   %.2f x copy\n", what, job.median, job.p25, job.p75,
                job.median / copy.median);
  };
  line("one-pass copy", t[0], t[0]);
  line("debris stage, splatted composite", t[1], t[0]);
  line("  of which simulation and atlas", t[2], t[0]);
  std::printf("median of %d rounds:\n", referenceRounds);
  line("one-pass copy", r[0], r[0]);
  line("debris stage, per-pixel reference", r[1], r[0]);
  std::fflush(stdout);

  glDeleteTextures(1, &field);
  glDeleteTextures(1, &phys);
  ffglex::HostGLScope hostState(host.Name());
  reference.Release();
  stage.Release();
  quad.Release();
}

// Whole plug-in frames over the synthetic clip with the walker's matte in alpha and the "Person"
// scope (the outline pieces break off), with "Sand Dust" at Debris 1 and with "None", against the
// one-pass copy, interleaved.
void BenchPlugin(const std::string& path, int width, int height, int frames) {
  LoadedPlugin plugin(path);
  InputTexture input(width, height, false);
  HostFramebuffer host(width, height);
  const CopyPass copy;
  const auto& parameters = plugin.Description().parameters;
  TimedInstance none(plugin, width, height), sand(plugin, width, height);
  none.Set(ParseParameterSetting(parameters, "Scope=Person"));
  for (const char* setting : {"Scope=Person", "Material=Sand Dust", "Debris=1"})
    sand.Set(ParseParameterSetting(parameters, setting));
  auto frame = [&](TimedInstance& instance) {
    input.Upload(SyntheticClip::Frame(instance.Frames(), width, height, true));
    return instance.Render(input, host).wallMs;
  };
  for (int f = 0; f < kWarmUpFrames / 4; ++f) {
    frame(none);
    frame(sand);
  }
  std::vector<double> noneMs, sandMs, copyMs;
  for (int f = 0; f < frames; ++f) {
    noneMs.push_back(frame(none));
    sandMs.push_back(frame(sand));
    copyMs.push_back(TimeCopy(copy, input, host, width, height).wallMs);
  }
  const Spread n = Summarise(noneMs), s = Summarise(sandMs), c = Summarise(copyMs);
  std::printf("plug-in frames at %dx%d over the matted synthetic clip, \"Person\" scope, wall-clock ms to "
              "glFinish, median (p25-p75)\n",
              width, height);
  std::printf("  one-pass copy                     %8.2f (%.2f-%.2f)\n", c.median, c.p25, c.p75);
  std::printf("  Material \"None\"                   %8.2f (%.2f-%.2f)   %.1f x copy\n", n.median, n.p25, n.p75,
              n.median / c.median);
  std::printf("  Material \"Sand Dust\", Debris 1    %8.2f (%.2f-%.2f)   %.1f x copy\n", s.median, s.p25, s.p75,
              s.median / c.median);
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin;
  int width = 1920, height = 1080, frames = 30;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
      ++i;
    } else if (arg == "--frames" && i + 1 < argc) {
      frames = std::max(3, std::atoi(argv[++i]));
    } else if (arg[0] != '-' && plugin.empty()) {
      plugin = arg;
    } else {
      std::fprintf(stderr, "usage: qor-debris-bench [plug-in] [--size WxH] [--frames N]\n");
      return 2;
    }
  }
  auto context = GLContext::CreateHeadless();
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::fflush(stdout);
  BenchStage(width, height, frames);
  if (!plugin.empty()) BenchPlugin(plugin, width, height, frames);
  return 0;
}
