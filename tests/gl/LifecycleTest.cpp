// The instance lifecycle on a real GL context through plugMain: instantiation, frames, parameter
// values, tear-down in the orders hosts use, and host state left as found.
#include <GL/glew.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "InputTexture.h"
#include "SyntheticClip.h"
#include "TestHost.h"
#include "ThreadTimes.h"

namespace {

using namespace ffgl;
using testhost::Image;
using testhost::PinpointBox;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { testhost::EnsureGLContext(); }

  void* Instantiate(uint32_t w = 32, uint32_t h = 18) {
    FFGLViewportStruct vp{0, 0, w, h};
    return PinpointBox().Call(FF_INSTANTIATE_GL, Ptr(&vp)).PointerValue;
  }
  static FFMixed Ptr(const void* p) {
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
  }
  // Runs one frame of `input` into `output` the way a host does.
  uint32_t Frame(void* inst, Image* input, const Image& output, double time = 0.0) {
    FFGLTextureStruct tex{};
    FFGLTextureStruct* list[1] = {&tex};
    ProcessOpenGLStruct frame{0, nullptr, output.fbo};
    if (input) {
      tex = {uint32_t(input->width), uint32_t(input->height), uint32_t(input->width), uint32_t(input->height),
             input->texture};
      frame.numInputTextures = 1;
      frame.inputTextures = list;
    }
    PinpointBox().CallPtr(FF_SET_TIME, &time, inst);
    glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
    glViewport(0, 0, output.width, output.height);
    return PinpointBox().CallPtr(FF_PROCESS_OPENGL, &frame, inst);
  }
  static void SetText(void* inst, const std::string& name, const std::string& text) {
    SetParameterStruct set{PinpointBox().ParameterIndex(name), {}};
    set.NewParameterValue.PointerValue = const_cast<char*>(text.c_str());
    EXPECT_EQ(PinpointBox().CallPtr(FF_SET_PARAMETER, &set, inst), FF_SUCCESS);
  }
  static std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 37) % 251);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
  }
};

TEST_F(Lifecycle, PassThroughFrameLeavesHostStateAsFound) {
  void* inst = Instantiate();
  ASSERT_NE(inst, nullptr);
  EXPECT_NE(uint32_t(reinterpret_cast<uintptr_t>(inst)), FF_FAIL);
  const auto pixels = Pattern(32, 18);
  Image input(32, 18, pixels.data());
  Image output(32, 18);
  SetParameterStruct mixOff{16, {}};  // Mix 0: the frame returns the input untouched
  mixOff.NewParameterValue.UIntValue = FloatBits(0.0f);
  ASSERT_EQ(PinpointBox().CallPtr(FF_SET_PARAMETER, &mixOff, inst), FF_SUCCESS);
  glActiveTexture(GL_TEXTURE3);
  EXPECT_EQ(Frame(inst, &input, output), FF_SUCCESS);

  GLint fbo = -1, viewport[4] = {}, program = -1, active = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(GLuint(fbo), output.fbo);
  EXPECT_EQ(viewport[2], 32);
  EXPECT_EQ(viewport[3], 18);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(active, GL_TEXTURE3);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(output.Read(), pixels);
  EXPECT_EQ(PinpointBox().CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
}

TEST_F(Lifecycle, FramesWithoutAnInputFail) {
  void* inst = Instantiate();
  ASSERT_NE(inst, nullptr);
  Image output(32, 18);
  EXPECT_EQ(Frame(inst, nullptr, output), FF_FAIL);  // zero input textures

  FFGLTextureStruct* none[1] = {nullptr};
  ProcessOpenGLStruct nullEntry{1, none, output.fbo};
  EXPECT_EQ(PinpointBox().CallPtr(FF_PROCESS_OPENGL, &nullEntry, inst), FF_FAIL);
  ProcessOpenGLStruct nullArray{1, nullptr, output.fbo};
  EXPECT_EQ(PinpointBox().CallPtr(FF_PROCESS_OPENGL, &nullArray, inst), FF_FAIL);
  EXPECT_EQ(PinpointBox().CallPtr(FF_PROCESS_OPENGL, nullptr, inst), FF_FAIL);

  Image input(32, 18);  // the instance still works after the failed frames
  EXPECT_EQ(Frame(inst, &input, output), FF_SUCCESS);
  EXPECT_EQ(PinpointBox().CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
}

TEST_F(Lifecycle, ParameterValuesAreStoredAsSent) {
  void* inst = Instantiate();
  ASSERT_NE(inst, nullptr);
  const auto& m = PinpointBox();
  // Defaults were pushed by the plug-in itself at instantiation.
  EXPECT_FLOAT_EQ(BitsFloat(m.CallValue(FF_GET_PARAMETER, 4, inst)), 2.0f);  // Zoom
  EXPECT_STREQ(m.CallText(FF_GET_PARAMETER_DISPLAY, 0, inst), "Person");

  const struct {
    uint32_t index;
    float value;
    const char* display;
  } sets[] = {{4, 3.5f, "3.50"}, {0, 1.0f, "Bright"}, {0, 0.0f, "Motion"}, {39, 3.0f, "50%"}};
  for (const auto& s : sets) {
    SetParameterStruct set{s.index, {}};
    set.NewParameterValue.PointerValue = nullptr;
    set.NewParameterValue.UIntValue = FloatBits(s.value);
    EXPECT_EQ(m.CallPtr(FF_SET_PARAMETER, &set, inst), FF_SUCCESS);
    EXPECT_FLOAT_EQ(BitsFloat(m.CallValue(FF_GET_PARAMETER, s.index, inst)), s.value);
    EXPECT_STREQ(m.CallText(FF_GET_PARAMETER_DISPLAY, s.index, inst), s.display);
  }
  // Values outside the range the host was told are brought into it; non-finite values are refused
  // and the parameter keeps its last value.
  const struct {
    uint32_t index;
    float sent, kept;
  } guarded[] = {{2, 1e30f, 16.0f},
                 {2, -5.0f, 1.0f},
                 {0, 7.0f, 2.0f},
                 {3, std::numeric_limits<float>::quiet_NaN(), 0.6f},
                 {3, std::numeric_limits<float>::infinity(), 0.6f},
                 {3, -std::numeric_limits<float>::infinity(), 0.6f}};
  for (const auto& g : guarded) {
    SetParameterStruct set{g.index, {}};
    set.NewParameterValue.UIntValue = FloatBits(g.sent);
    EXPECT_EQ(m.CallPtr(FF_SET_PARAMETER, &set, inst), std::isfinite(g.sent) ? FF_SUCCESS : FF_FAIL);
    EXPECT_FLOAT_EQ(BitsFloat(m.CallValue(FF_GET_PARAMETER, g.index, inst)), g.kept) << g.sent;
  }
  SetParameterStruct outOfRange{40, {}};
  EXPECT_EQ(m.CallPtr(FF_SET_PARAMETER, &outOfRange, inst), FF_FAIL);
  EXPECT_EQ(m.CallPtr(FF_SET_PARAMETER, nullptr, inst), FF_FAIL);

  GetParamEventsStruct events{0, nullptr};  // display names were set without events
  EXPECT_EQ(m.CallPtr(FF_GET_PARAMETER_EVENTS, &events, inst), FF_SUCCESS);
  EXPECT_EQ(events.numEvents, 0u);
  EXPECT_EQ(m.CallValue(FF_GET_INPUT_STATUS, 0, inst), 1u);
  EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
}

TEST_F(Lifecycle, HostOrderingsAndRepetition) {
  const auto& m = PinpointBox();
  Image input(16, 16);
  Image output(16, 16);
  // A host that de-initialises the library before de-instantiating its instances.
  void* inst = Instantiate(16, 16);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(m.CallValue(FF_DEINITIALISE, 0), FF_SUCCESS);
  EXPECT_EQ(Frame(inst, &input, output), FF_SUCCESS);
  EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
  EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_FAIL);  // already gone

  // Size changes as RESIZE, and as repeated instantiate/deinstantiate.
  for (int i = 0; i < 10; ++i) {
    void* a = Instantiate(16 + i, 16);
    void* b = Instantiate(16, 16 + i);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    FFGLViewportStruct vp{0, 0, 16, 16};
    EXPECT_EQ(m.CallPtr(FF_RESIZE, &vp, a), FF_SUCCESS);
    EXPECT_EQ(Frame(a, &input, output), FF_SUCCESS);
    EXPECT_EQ(Frame(b, &input, output), FF_SUCCESS);
    EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, a), FF_SUCCESS);
    EXPECT_EQ(Frame(b, &input, output), FF_SUCCESS);  // b's shared program survives a's release
    EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, b), FF_SUCCESS);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A host that sends NaN or infinity for every parameter, the time and the beat for a few frames,
// then finite values again: the picture is the one of an instance that never saw them.
TEST_F(Lifecycle, NonFiniteHostValuesLeaveNoTrace) {
  const auto& m = PinpointBox();
  constexpr int kW = 96, kH = 54, kFrames = 30;
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  auto run = [&](bool hostile) {
    void* inst = Instantiate(kW, kH);
    EXPECT_NE(inst, nullptr);
    InputTexture input(kW, kH, false);
    Image output(kW, kH);
    const uint32_t count = m.CallValue(FF_GET_NUM_PARAMETERS, 0);
    // A fixed clock caption: the two runs must not differ by the wall clock.
    SetParameterStruct caption{18, {}};
    caption.NewParameterValue.PointerValue = const_cast<char*>("CAMERA|LIVE");
    EXPECT_EQ(m.CallPtr(FF_SET_PARAMETER, &caption, inst), FF_SUCCESS);
    for (int i = 0; i < kFrames; ++i) {
      input.Upload(SyntheticClip::Frame(i, kW, kH, false));
      if (hostile && i < 3) {
        for (uint32_t p = 0; p < count; ++p) {
          const uint32_t type = m.CallValue(FF_GET_PARAMETER_TYPE, p);
          if (type == FF_TYPE_TEXT || type == FF_TYPE_FILE) continue;
          SetParameterStruct set{p, {}};
          set.NewParameterValue.UIntValue = FloatBits(bad[i]);
          EXPECT_EQ(m.CallPtr(FF_SET_PARAMETER, &set, inst), FF_FAIL);
        }
        const SetBeatinfoStruct beat{bad[i], bad[(i + 1) % 3]};
        m.CallPtr(FF_SET_BEATINFO, &beat, inst);
        const double time = double(bad[i]);
        m.CallPtr(FF_SET_TIME, &time, inst);
      }
      const double time = i / 30.0;
      m.CallPtr(FF_SET_TIME, &time, inst);
      FFGLTextureStruct tex = input.Description();
      FFGLTextureStruct* list[1] = {&tex};
      ProcessOpenGLStruct frame{1, list, output.fbo};
      glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
      glViewport(0, 0, kW, kH);
      EXPECT_EQ(m.CallPtr(FF_PROCESS_OPENGL, &frame, inst), FF_SUCCESS);
      glFinish();
    }
    std::vector<uint8_t> px = output.Read();
    EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
    return px;
  };
  EXPECT_TRUE(run(true) == run(false));
}

// A GL error the host raised and has not read yet is still the error it reads after each call.
TEST_F(Lifecycle, TheHostsPendingGLErrorOutlivesEveryCall) {
  const auto& m = PinpointBox();
  const struct {
    const char* name;
    GLenum error;
    void (*raise)();
  } kinds[] = {
      {"invalid enum", GL_INVALID_ENUM, [] { glEnable(GL_NONE); }},
      {"invalid value", GL_INVALID_VALUE, [] { glViewport(0, 0, -1, -1); }},
  };
  const std::string logo = std::string(QOR_TEST_TMP) + "/pending-error-logo.png";
  const uint8_t px[4 * 4 * 4] = {255, 0, 0, 255, 0, 255, 0, 128};
  ASSERT_TRUE(stbi_write_png(logo.c_str(), 4, 4, 4, px, 16));
  Image input(32, 18);
  Image output(32, 18);
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const auto expectPending = [&](const char* call) {
      EXPECT_EQ(glGetError(), kind.error) << call;
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << call;
    };
    kind.raise();
    void* inst = Instantiate();
    expectPending("INSTANTIATE_GL");
    ASSERT_NE(inst, nullptr);
    SetText(inst, "Logo", logo);
    // Enough frames for the caption rows, the logo's decode and its upload.
    for (int i = 0; i < 30; ++i) {
      kind.raise();
      EXPECT_EQ(Frame(inst, &input, output, i / 30.0), FF_SUCCESS);
      expectPending("PROCESS_OPENGL");
    }
    kind.raise();
    EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
    expectPending("DEINSTANTIATE_GL");
  }
  std::remove(logo.c_str());
}

// Threads of this process in the idle scheduling class: the background loader's worker.
int IdleClassThreads() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* task = readdir(tasks))
      if (task->d_name[0] != '.' && sched_getscheduler(std::atoi(task->d_name)) == SCHED_IDLE) ++count;
    closedir(tasks);
  }
  return count;
}

// Waits up to `limit` until `count` threads of this process are in the idle class.
bool WaitForIdleClassThreads(int count, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (IdleClassThreads() != count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return IdleClassThreads() == count;
}

// A host closing a deck mid-show: the last instance is released while the largest logo decodes in
// the background and two other threads keep the cores busy (the loader, in the idle class, then
// hardly runs). The release does not wait for the decode, which later finishes on its own. On a
// shared machine the call's wall time also holds its turns in the run queue: what must stay under
// 50 ms is the rest, the time it was neither running nor runnable. A busy machine can still let
// the decode finish before the release, which then shows nothing: that run is repeated, with
// another file so no cache holds the picture.
TEST_F(Lifecycle, ReleasingTheLastInstanceNeverWaitsForALogoDecode) {
  constexpr int kSide = 4096;
  // A 24-bit BMP: quick to write, 48 MiB to read.
  std::string logo = std::string(QOR_TEST_TMP) + "/largest-logo-0.bmp";
  std::vector<uint8_t> picture(std::size_t(kSide) * kSide * 3);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7 / 5);
  ASSERT_TRUE(stbi_write_bmp(logo.c_str(), kSide, kSide, 3, picture.data()));
  picture.clear();
  ASSERT_EQ(IdleClassThreads(), 0);

  bool decodeInFlight = false;
  for (int attempt = 0; attempt < 3 && !decodeInFlight && !HasFailure(); ++attempt) {
    if (attempt > 0) {
      const std::string renamed =
          std::string(QOR_TEST_TMP) + "/largest-logo-" + std::to_string(attempt) + ".bmp";
      ASSERT_EQ(std::rename(logo.c_str(), renamed.c_str()), 0);
      logo = renamed;
    }
    void* inst = Instantiate(64, 36);
    ASSERT_NE(inst, nullptr);
    Image input(64, 36);
    Image output(64, 36);
    SetText(inst, "Logo", logo);
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (int i = 0; i < 2; ++i)
      load.emplace_back([&busy] {
        volatile unsigned spin = 0;
        while (busy) spin = spin + 1;
      });
    // The decode is posted in the frame after the change; its worker lowers its own class when it
    // first runs, which on a busy machine can be a while after the call that started it.
    for (int i = 0; i < 20 && IdleClassThreads() == 0; ++i)
      EXPECT_EQ(Frame(inst, &input, output), FF_SUCCESS);
    const bool started = WaitForIdleClassThreads(1, std::chrono::seconds(10));
    // The frames' rendering is finished first, as a host's swap would: on a busy machine a release
    // that deletes objects still being drawn waits for the driver's own threads, which says nothing
    // about the decode.
    glFinish();

    const ThreadTimes before = ThisThreadTimes();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PinpointBox().CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double blocked = BlockedMs(ms, before, ThisThreadTimes());
    decodeInFlight = IdleClassThreads() == 1;
    busy = false;
    for (std::thread& t : load) t.join();
    EXPECT_TRUE(started) << "the decode never started";
    std::printf("DEINSTANTIATE_GL with a logo decode %s and two busy threads: %.1f ms, blocked %.1f ms\n",
                decodeInFlight ? "in flight" : "already finished", ms, blocked);
    EXPECT_LT(blocked, 50.0);

    // The decode finishes by itself and its worker ends (AddressSanitizer watches that it touches
    // nothing of the released instance; LeakSanitizer at exit, that its result is freed).
    EXPECT_TRUE(WaitForIdleClassThreads(0, std::chrono::minutes(2)));
  }
  EXPECT_TRUE(decodeInFlight) << "the decode had ended before the release in every run: nothing was shown";
  std::remove(logo.c_str());
}

}  // namespace
