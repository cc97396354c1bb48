// Pass times (FX_PASS_TIMES, GPU queries) through plugMain: instances in two GL contexts render
// without a GL error in either, and the pass-time line gives 0 to the stages that draw nothing.
// Its own process: the plug-in reads FX_PASS_TIMES when it loads.
#include <EGL/egl.h>
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "GLContext.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "Plugin.h"
#include "PluginInstance.h"
#include "SyntheticClip.h"

namespace {

constexpr int kW = 320, kH = 180;

// A headless context kept for the life of the process (all contexts share one EGL display, which
// the context holder terminates on destruction), and a way back to it.
struct KeptContext {
  KeptContext()
      : holder(GLContext::CreateHeadless()),
        display(eglGetCurrentDisplay()),
        context(eglGetCurrentContext()) {}
  void MakeCurrent() const { ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)); }
  std::unique_ptr<GLContext> holder;
  EGLDisplay display;
  EGLContext context;
};

// One instance with its input and host framebuffer, all in the context current at construction.
struct Renderer {
  explicit Renderer(Plugin& plugin)
      : plugin(plugin), input(kW, kH, false), host(kW, kH), instance(plugin, {0, 0, kW, kH}) {}
  void Frame() {
    input.Upload(SyntheticClip::Frame(frames, kW, kH, false));
    double time = frames++ / 60.0;
    plugin.CallForSuccess(ffgl::FF_SET_TIME, MixedPointer(&time), instance.Id());
    host.BindAndClear();
    ffgl::FFGLTextureStruct texture = input.Description();
    ffgl::FFGLTextureStruct* list[1] = {&texture};
    ffgl::ProcessOpenGLStruct frame{1, list, host.Name()};
    plugin.CallForSuccess(ffgl::FF_PROCESS_OPENGL, MixedPointer(&frame), instance.Id());
  }
  Plugin& plugin;
  InputTexture input;
  HostFramebuffer host;
  PluginInstance instance;
  int frames = 0;
};

class PassTimes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    first = new KeptContext;
    second = new KeptContext;
    first->MakeCurrent();
    plugin = new Plugin(QOR_PLUGIN_PATH);
    plugin->Initialise();
  }
  static KeptContext* first;
  static KeptContext* second;
  static Plugin* plugin;
};
KeptContext* PassTimes::first = nullptr;
KeptContext* PassTimes::second = nullptr;
Plugin* PassTimes::plugin = nullptr;

TEST_F(PassTimes, InstancesInTwoContextsRaiseNoGLError) {
  first->MakeCurrent();
  auto a = std::make_unique<Renderer>(*plugin);
  second->MakeCurrent();
  auto b = std::make_unique<Renderer>(*plugin);
  for (int i = 0; i < 3; ++i) {
    for (const auto& [context, renderer] : {std::pair{first, a.get()}, std::pair{second, b.get()}}) {
      context->MakeCurrent();
      while (glGetError() != GL_NO_ERROR) {
      }
      renderer->Frame();
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR))
          << "frame " << i << " in the " << (context == first ? "first" : "second") << " context";
    }
  }
  second->MakeCurrent();
  b.reset();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  first->MakeCurrent();
  a.reset();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PassTimes, StagesThatDrawNothingCountZero) {
  first->MakeCurrent();
  Renderer r(*plugin);
  // The line comes every 30 frames of the process; 30 frames in a row hold exactly one.
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 30; ++i) r.Frame();
  const std::string err = ::testing::internal::GetCapturedStderr();
  const size_t at = err.find("passes ms: ");
  ASSERT_NE(at, std::string::npos) << err;
  double ms[8] = {};
  ASSERT_EQ(
      std::sscanf(err.c_str() + at,
                  "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf",
                  &ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], &ms[6], &ms[7]),
      8)
      << err;
  EXPECT_GT(ms[1], 0.0) << "fields";
  EXPECT_GT(ms[5], 0.0) << "main";
  // hist, pre and state are dormant; at full scale there is no blit; there is no debris.
  for (int k : {2, 3, 4, 6, 7}) EXPECT_EQ(ms[k], 0.0) << "stage " << k << " in " << err;
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("FX_PASS_TIMES", "1", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
