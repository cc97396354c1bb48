// Debris benchmark: the cost of the whole debris stage (simulation, atlas and composite) at one
// output size with "Sand Dust" at `Debris` 1 (the most pieces), against a one-pass copy of the
// frame (one textured full-screen draw) measured in the same run, for the splatted composite the
// plug-in uses and for the per-pixel reference. Wall-clock per frame up to glFinish (llvmpipe
// rasterises late, so GPU timer queries would miss most of the work). With the plug-in given, it
// also times whole plug-in frames with and without debris. It prints figures and checks nothing.
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "DebrisReference.h"
#include "DebrisStage.h"
#include "FrameGeometry.h"
#include "GLContext.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "PassDraw.h"
#include "Plugin.h"
#include "PluginInstance.h"
#include "PluginMetadata.h"
#include "SyntheticClip.h"

namespace fxsrc {
extern const char blit[];
}

namespace {

constexpr int kWarmUpFrames = 120;  // two seconds at 60 fps: the pieces reach their steady number
constexpr float kFrameStep = 1.0f / 60.0f;
constexpr int kSandDust = 8;        // material row

struct Timing {
  double wallMs;  // median
  double cpuMs;   // median process CPU time, all rasteriser threads included
};

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs each job `count` times, round after round so that all see the same machine load; every
// run is timed from a finished pipeline to glFinish.
std::vector<Timing> Time(int count, const std::vector<std::function<void()>>& jobs) {
  std::vector<std::vector<double>> wall(jobs.size()), cpu(jobs.size());
  for (int i = 0; i < count; ++i) {
    for (size_t j = 0; j < jobs.size(); ++j) {
      glFinish();
      const double cpuStart = CpuMs();
      const auto start = std::chrono::steady_clock::now();
      jobs[j]();
      glFinish();
      wall[j].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      cpu[j].push_back(CpuMs() - cpuStart);
    }
  }
  std::vector<Timing> out;
  for (size_t j = 0; j < jobs.size(); ++j) out.push_back({Median(wall[j]), Median(cpu[j])});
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
// outline under an opaque effect: every dead piece is born as soon as its spawn hash allows.
void BenchStage(int width, int height, int frames) {
  HostFramebuffer host(width, height);
  ffglex::ScreenQuad quad;
  fx::DebrisStage stage;
  fx::DebrisReference reference;
  ffglex::Shader copy;
  if (!quad.Initialise() || !stage.Prepare(fx::kDebrisMaterials[kSandDust], width, height, width, height) ||
      !reference.Compile() ||
      !fx::CompilePass(copy, fxsrc::blit)) {
    std::fprintf(stderr, "debris stage could not be prepared\n");
    std::exit(1);
  }
  const int fieldH = fx::FieldHeight(width, height);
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

  host.BindAndClear();
  for (int f = 0; f < kWarmUpFrames; ++f) stage.Run(quad, fields, params, kFrameStep, viewport);
  const int live = LivePieces(stage);

  auto copyFrame = [&] {
    ffglex::ScopedSamplerActivation src(0, stage.EffectTexture());
    copy.Use();
    copy.Set("src", 0);
    quad.Draw();
  };
  auto splatFrame = [&] { stage.Run(quad, fields, params, kFrameStep, viewport); };
  auto simulationFrame = [&] { stage.Simulate(quad, fields, params, kFrameStep); };
  auto referenceFrame = [&] {
    stage.Simulate(quad, fields, params, kFrameStep);
    reference.Draw(quad, stage, sand, kFrameStep, stage.Clock().ptime, viewport);
  };
  const auto t = Time(frames, {copyFrame, splatFrame, simulationFrame});
  const auto r = Time(std::max(3, frames / 10), {copyFrame, referenceFrame});

  std::printf("debris stage at %dx%d, \"Sand Dust\", Debris 1, %d of %d pieces alive\n", width, height, live,
              fx::DebrisState::kPieces);
  std::printf("medians of %d rounds, ms: wall-clock to glFinish | process CPU time\n", frames);
  auto line = [](const char* what, const Timing& job, const Timing& copy) {
    std::printf("  %-36s %8.2f | %8.2f   (%.2f x copy | %.2f x copy)\n", what, job.wallMs, job.cpuMs,
                job.wallMs / copy.wallMs, job.cpuMs / copy.cpuMs);
  };
  line("one-pass copy", t[0], t[0]);
  line("debris stage, splatted composite", t[1], t[0]);
  line("  of which simulation and atlas", t[2], t[0]);
  std::printf("medians of %d rounds:\n", std::max(3, frames / 10));
  line("one-pass copy", r[0], r[0]);
  line("debris stage, per-pixel reference", r[1], r[0]);
  std::fflush(stdout);

  glDeleteTextures(1, &field);
  glDeleteTextures(1, &phys);
  copy.Release();
  reference.Release();
  stage.Release();
  quad.Release();
}

// Whole plug-in frames over the synthetic walker (its figure matte in alpha, "Person" scope),
// with "Sand Dust" at Debris 1 and with "None".
void BenchPlugin(const std::string& path, int width, int height, int frames) {
  Plugin plugin(path);
  plugin.Initialise();
  const auto parameters = DescribePlugin(plugin).parameters;
  auto index = [&](const char* name) {
    for (const auto& p : parameters)
      if (p.name == name) return p.index;
    std::fprintf(stderr, "no parameter %s\n", name);
    std::exit(1);
  };
  auto run = [&](float material) {
    InputTexture input(width, height, false);
    HostFramebuffer host(width, height);
    PluginInstance instance(plugin, ffgl::FFGLViewportStruct{0, 0, uint32_t(width), uint32_t(height)});
    auto set = [&](const char* name, float value) {
      ffgl::SetParameterStruct s{index(name), {}};
      s.NewParameterValue.UIntValue = ffgl::FloatBits(value);
      plugin.CallForSuccess(ffgl::FF_SET_PARAMETER, MixedPointer(&s), instance.Id());
    };
    set("Scope", 1.0f);
    set("Debris", 1.0f);
    set("Material", material);
    int f = 0;
    auto frame = [&] {
      input.Upload(SyntheticClip::Frame(f, width, height, true));
      const double time = f++ / 60.0;
      plugin.CallForSuccess(ffgl::FF_SET_TIME, MixedPointer(&time), instance.Id());
      host.BindAndClear();
      ffgl::FFGLTextureStruct texture = input.Description();
      ffgl::FFGLTextureStruct* list[1] = {&texture};
      ffgl::ProcessOpenGLStruct process{1, list, host.Name()};
      plugin.CallForSuccess(ffgl::FF_PROCESS_OPENGL, MixedPointer(&process), instance.Id());
    };
    for (int w = 0; w < kWarmUpFrames / 4; ++w) frame();
    const Timing t = Time(frames, {frame})[0];
    instance.Deinstantiate();
    return t;
  };
  const Timing none = run(0.0f);
  const Timing sand = run(2.0f + kSandDust);
  plugin.Deinitialise();
  std::printf("plug-in frames at %dx%d over the synthetic walker, medians, ms (input upload included)\n", width,
              height);
  std::printf("  Material \"None\":                 %8.2f wall | %8.2f CPU\n", none.wallMs, none.cpuMs);
  std::printf("  Material \"Sand Dust\", Debris 1:  %8.2f wall | %8.2f CPU\n", sand.wallMs, sand.cpuMs);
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
