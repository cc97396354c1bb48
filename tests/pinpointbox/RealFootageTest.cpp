// The call-out effect over real CCTV footage (the PETS 2009 pedestrian clip that setup extracts
// into .cache/): once tracking has started, the head call-out box lies over moving pedestrians in
// most frames. Skipped when the clip is not there.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "TestHost.h"

namespace {

using namespace ffgl;
using testhost::Image;

constexpr int kW = 192;
constexpr int kH = 144;
constexpr int kFrames = 60;   // six seconds at 10 frames per second
constexpr int kTracking = 20;  // frames given to the tracker before the box is judged

// Parameter indices in host order.
enum : uint32_t { kLine = 6, kHue = 7, kHUD = 8, kInsets = 12 };

// Frames of the clip, bottom row first, RGBA8 at kW x kH, decoded by ffmpeg.
std::vector<std::vector<uint8_t>> Decode(const std::string& path) {
  const std::string command = "ffmpeg -v error -i '" + path + "' -vf scale=" + std::to_string(kW) + ":" +
                              std::to_string(kH) + ",vflip -frames:v " + std::to_string(kFrames) +
                              " -f rawvideo -pix_fmt rgba -";
  std::vector<std::vector<uint8_t>> frames;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return frames;
  std::vector<uint8_t> frame(size_t(kW) * kH * 4);
  while (fread(frame.data(), 1, frame.size(), pipe) == frame.size()) frames.push_back(frame);
  pclose(pipe);
  return frames;
}

float Luma(const std::vector<uint8_t>& f, int x, int y) {
  const uint8_t* p = &f[(size_t(y) * kW + x) * 4];
  return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// Line work in the test hue (magenta), which the clip does not contain.
bool Magenta(const std::vector<uint8_t>& f, int x, int y) {
  const uint8_t* p = &f[(size_t(y) * kW + x) * 4];
  return p[0] > 120 && p[2] > 120 && p[1] < 110 && p[0] - p[1] > 60 && p[2] - p[1] > 60;
}

TEST(RealFootage, TheHeadBoxFollowsAWalkingPedestrian) {
  struct stat info{};
  if (stat(QOR_VTEST_CLIP, &info) != 0) GTEST_SKIP() << "no " << QOR_VTEST_CLIP << " (run scripts/setup.sh)";
  const auto frames = Decode(QOR_VTEST_CLIP);
  ASSERT_EQ(int(frames.size()), kFrames);

  testhost::EnsureGLContext();
  const auto& m = testhost::PinpointBox();
  FFGLViewportStruct vp{0, 0, kW, kH};
  FFMixed arg;
  arg.PointerValue = &vp;
  void* inst = m.Call(FF_INSTANTIATE_GL, arg).PointerValue;
  ASSERT_NE(inst, nullptr);
  // One call-out in magenta, no frame or captions: the rightmost magenta column is the right edge
  // of the head box (panel 0 and the leader lie left of it).
  const struct {
    uint32_t index;
    float value;
  } settings[] = {{kHUD, 0.0f}, {kInsets, 1.0f}, {kHue, 0.83f}, {kLine, 2.0f}};
  for (const auto& s : settings) {
    SetParameterStruct set{s.index, {}};
    set.NewParameterValue.UIntValue = FloatBits(s.value);
    ASSERT_EQ(m.CallPtr(FF_SET_PARAMETER, &set, inst), FF_SUCCESS);
  }

  Image output(kW, kH);
  int judged = 0, onMovement = 0;
  for (int i = 0; i < kFrames; ++i) {
    Image input(kW, kH, frames[i].data());
    FFGLTextureStruct tex{kW, kH, kW, kH, input.texture};
    FFGLTextureStruct* list[1] = {&tex};
    ProcessOpenGLStruct frame{1, list, output.fbo};
    const double time = i / 10.0;
    m.CallPtr(FF_SET_TIME, &time, inst);
    glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
    glViewport(0, 0, kW, kH);
    ASSERT_EQ(m.CallPtr(FF_PROCESS_OPENGL, &frame, inst), FF_SUCCESS);
    if (i < kTracking) continue;

    const auto out = output.Read();
    int edgeX = -1, sumY = 0, count = 0;
    for (int x = kW - 1; x >= 0 && edgeX < 0; --x) {
      for (int y = 0; y < kH; ++y) {
        if (Magenta(out, x, y)) edgeX = x;
      }
    }
    if (edgeX < 0) continue;
    for (int y = 0; y < kH; ++y) {
      if (!Magenta(out, edgeX, y)) continue;
      sumY += y;
      ++count;
    }
    ++judged;
    // Movement between this frame and four frames back, within 8 pixels of the box edge's middle.
    const int cx = edgeX, cy = sumY / count;
    bool moving = false;
    for (int y = std::max(0, cy - 8); y <= std::min(kH - 1, cy + 8) && !moving; ++y) {
      for (int x = std::max(0, cx - 8); x <= std::min(kW - 1, cx + 8) && !moving; ++x) {
        moving = std::abs(Luma(frames[i], x, y) - Luma(frames[i - 4], x, y)) > 20.0f;
      }
    }
    onMovement += moving;
  }
  EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
  // A track shows in most frames (it fades out and in again when walkers part), and its box
  // sits on moving people.
  EXPECT_GT(judged, (kFrames - kTracking) / 2);
  EXPECT_GT(onMovement, judged * 7 / 10) << "box shown in " << judged << " frames";
}

}  // namespace
