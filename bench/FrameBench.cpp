// Frame benchmark: renders steady frames of an FFGL effect and of a pass-through effect through
// the headless host at one size, timing each PROCESS_OPENGL with a GPU timer query, and prints
// milliseconds per frame and their ratio. Stage times come from the plug-in itself
// (FX_PASS_TIMES, set here before the plug-in loads). It prints figures and checks nothing.
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GLContext.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "Plugin.h"
#include "PluginInstance.h"
#include "SyntheticClip.h"

namespace {

struct Timing {
  double meanMs;
  double minMs;
};

Timing Measure(const std::string& path, int width, int height, int warmup, int frames, bool timeFrames) {
  Plugin plugin(path);
  plugin.Initialise();
  InputTexture input(width, height, false);
  HostFramebuffer host(width, height);
  PluginInstance instance(plugin, ffgl::FFGLViewportStruct{0, 0, uint32_t(width), uint32_t(height)});
  GLuint query = 0;
  glGenQueries(1, &query);
  std::vector<double> ms;
  for (int f = 0; f < warmup + frames; ++f) {
    input.Upload(SyntheticClip::Frame(f, width, height, false));
    double time = f / 60.0;
    plugin.CallForSuccess(ffgl::FF_SET_TIME, MixedPointer(&time), instance.Id());
    host.BindAndClear();
    ffgl::FFGLTextureStruct texture = input.Description();
    ffgl::FFGLTextureStruct* list[1] = {&texture};
    ffgl::ProcessOpenGLStruct frame{1, list, host.Name()};
    // The plug-in's own stage timers are elapsed-time queries too: time the frame only when
    // they are off, since such queries cannot nest.
    if (timeFrames) glBeginQuery(GL_TIME_ELAPSED, query);
    plugin.CallForSuccess(ffgl::FF_PROCESS_OPENGL, MixedPointer(&frame), instance.Id());
    if (timeFrames) {
      glEndQuery(GL_TIME_ELAPSED);
      GLuint64 ns = 0;
      glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
      if (f >= warmup) ms.push_back(double(ns) / 1e6);
    }
  }
  glDeleteQueries(1, &query);
  instance.Deinstantiate();
  plugin.Deinitialise();
  if (ms.empty()) return {0.0, 0.0};
  double sum = 0;
  for (double v : ms) sum += v;
  return {sum / double(ms.size()), *std::min_element(ms.begin(), ms.end())};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qor-frame-bench <effect plug-in> <pass-through plug-in> [width height frames]\n");
    return 2;
  }
  const int width = argc > 4 ? std::atoi(argv[3]) : 1920;
  const int height = argc > 4 ? std::atoi(argv[4]) : 1080;
  const int frames = argc > 5 ? std::atoi(argv[5]) : 60;
  const int warmup = 10;
  auto context = GLContext::CreateHeadless();
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("size %dx%d, %d steady frames after %d warm-up frames\n", width, height, frames, warmup);
  std::fflush(stdout);
  const Timing passThrough = Measure(argv[2], width, height, warmup, frames, true);
  const Timing effect = Measure(argv[1], width, height, warmup, frames, true);
  // Per-stage GPU times: the plug-in reads FX_PASS_TIMES when it loads and prints a line of
  // 30-frame averages to standard error.
  setenv("FX_PASS_TIMES", "1", 1);
  std::printf("stages of the effect (ms, 30-frame averages):\n");
  std::fflush(stdout);
  Measure(argv[1], width, height, 0, 30, false);
  std::fflush(stderr);
  std::printf("pass-through: %.2f ms/frame (min %.2f)\n", passThrough.meanMs, passThrough.minMs);
  std::printf("effect:       %.2f ms/frame (min %.2f)\n", effect.meanMs, effect.minMs);
  std::printf("ratio effect / pass-through: %.1f\n", effect.meanMs / passThrough.meanMs);
  return 0;
}
