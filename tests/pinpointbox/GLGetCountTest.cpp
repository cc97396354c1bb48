// glGet* calls in one steady frame through plugMain, counted by the frame benchmark's counting
// host: on drivers that run GL on a worker thread every glGet* stalls the host's thread. Reports
// the plug-in's count by name at 1920x1080 with the defaults and holds it to kMostGetsPerFrame;
// the pass-through plug-in shows that the counting sees a plug-in's calls, no more and no fewer.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GLContext.h"
#include "GLGetCounter.h"
#include "ParameterValue.h"
#include "SyntheticClip.h"
#include "TimedInstance.h"

namespace {

// The most glGet* calls the plug-in may make in a steady frame: what it must read to put the
// host's state back (active unit, the sampler and textures of the units it uses, viewport,
// program, vertex array, transform feedback, colour mask, polygon mode, clip origin and depth
// mode).
constexpr uint64_t kMostGetsPerFrame = 14;
// The kit's frame as the pass-through effect makes it: the active unit, the input unit's texture
// and sampler, the program and vertex array around the quad, the colour mask, polygon mode, clip
// origin and depth mode.
constexpr uint64_t kPassThroughGets = 9;

constexpr int kW = 1920, kH = 1080;
// Frames before the counted one: targets, lazily built programs, the first read-backs.
constexpr int kWarmUpFrames = 4;

class GLGetCount : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    context_ = GLContext::CreateHeadless().release();
  }

  // The calls of the frame after the warm-up, with the moving clip as input.
  static glget::GLGetTally SteadyFrame(const char* path, const std::string& assignment = "") {
    LoadedPlugin plugin(path);
    InputTexture input(kW, kH, false);
    HostFramebuffer host(kW, kH);
    TimedInstance instance(plugin, kW, kH);
    if (!assignment.empty()) instance.Set(ParseParameterSetting(plugin.Description().parameters, assignment));
    glget::GLGetTally tally;
    for (int f = 0; f <= kWarmUpFrames; ++f) {
      input.Upload(SyntheticClip::Frame(f, kW, kH, false));
      instance.Render(input, host, f == kWarmUpFrames ? &tally : nullptr);
    }
    return tally;
  }

  static GLContext* context_;  // kept: every context shares the EGL display it would terminate
};
GLContext* GLGetCount::context_ = nullptr;

TEST_F(GLGetCount, CountsCallsOnThisThreadInsideTheScopeByName) {
  ASSERT_TRUE(glget::WrappersInFront());
  glget::GLGetTally tally;
  GLint value[4] = {};
  {
    glget::GLGetCounting counting(tally);
    glGetIntegerv(GL_VIEWPORT, value);       // linked directly
    glGetIntegeri_v(GL_VIEWPORT, 0, value);  // through the loader
    glGetIntegeri_v(GL_VIEWPORT, 0, value);
  }
  glGetIntegerv(GL_VIEWPORT, value);
  EXPECT_EQ(tally.Total(), 3u);
  const std::vector<std::pair<std::string, uint64_t>> expected = {{"glGetIntegeri_v", 2},
                                                                  {"glGetIntegerv", 1}};
  EXPECT_EQ(tally.ByName(), expected);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLGetCount, SteadyFrameAt1080pWithDefaults) {
  ASSERT_TRUE(glget::WrappersInFront());
  // The default corner caption shows the wall clock; these debug frames take longer than a
  // second, so each would draw a new clock line (at 60 fps one frame in 60 does). A fixed time of
  // the same width keeps the counted frame steady.
  const glget::GLGetTally effect = SteadyFrame(QOR_PLUGIN_PATH, "Top_Right=CAMERA|12:00:00");
  std::printf("glGet* calls in a steady 1920x1080 frame: %llu\n",
              static_cast<unsigned long long>(effect.Total()));
  for (const auto& [name, calls] : effect.ByName())
    std::printf("  %-26s %llu\n", name.c_str(), static_cast<unsigned long long>(calls));
  EXPECT_GT(effect.Total(), 0u);
  EXPECT_LE(effect.Total(), kMostGetsPerFrame);

  const glget::GLGetTally passThrough = SteadyFrame(QOR_PASSTHROUGH_PATH);
  EXPECT_EQ(passThrough.Total(), kPassThroughGets);
}

}  // namespace
