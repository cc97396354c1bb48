// Golden frames: the call-out effect at several parameter sets over the synthetic clip, compared
// with frames recorded from an earlier build (tests/pinpointbox/golden/). Every change to how a
// frame is computed must keep these pictures within a small tolerance.
// QOR_RECORD_GOLDEN=1 rewrites the fixtures instead of comparing.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "InputTexture.h"
#include "Pixels.h"
#include "SyntheticClip.h"
#include "TestHost.h"

namespace {

using namespace ffgl;

constexpr int kW = 480;
constexpr int kH = 270;
constexpr int kFrames = 40;  // the walker is mid-frame and tracked by then
// Fixtures are kept at half size (2 x 2 box average): small in the repository, still sharp
// enough that a line, a caption or a panel that moves by a pixel changes them.
constexpr int kFW = kW / 2;
constexpr int kFH = kH / 2;

std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& px) {
  std::vector<uint8_t> out(size_t(kFW) * kFH * 4);
  for (int y = 0; y < kFH; ++y)
    for (int x = 0; x < kFW; ++x)
      for (int k = 0; k < 4; ++k) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += px[(size_t(2 * y + dy) * kW + 2 * x + dx) * 4 + k];
        out[(size_t(y) * kFW + x) * 4 + k] = uint8_t((sum + 2) / 4);
      }
  return out;
}

struct Setting {
  const char* name;
  std::string value;  // a float, or the text of a text or file parameter
};

struct GoldenCase {
  const char* name;
  std::vector<Setting> settings;
  bool alphaMatte = false;  // the clip's figure matte in the input's alpha
};

std::string LogoPath() { return std::string(QOR_TEST_TMP) + "/golden-logo.png"; }

// Writes a small logo: a two-colour badge with a transparent hole, straight alpha.
void WriteLogo() {
  const int w = 64, h = 32;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      const bool left = x < w / 2;
      const bool hole = (x - 48) * (x - 48) + (y - 16) * (y - 16) < 64;
      p[0] = left ? 230 : 30;
      p[1] = left ? 40 : 160;
      p[2] = left ? 40 : 230;
      p[3] = hole ? 0 : 255;
    }
  ASSERT_TRUE(stbi_write_png(LogoPath().c_str(), w, h, 4, px.data(), w * 4));
}

std::vector<GoldenCase> Cases() {
  const std::string logo = LogoPath();
  return {
      {"defaults", {}},
      {"hud0", {{"HUD", "0"}}},
      {"insets3-bar", {{"Insets", "3"}, {"Panel_Bar", "1"}}},
      {"studio3d", {{"Studio_3D", "1"}}},
      {"volume3d", {{"Volume_3D", "1"}}},
      {"mix05", {{"Mix", "0.5"}}},
      {"long-caption",
       {{"Top_Left", "CCTV 04 \xE2\x80\x94 NORTH ENTRANCE, LEVEL 2|KAVORA SECURITY OPERATIONS, NIGHT SHIFT, ZONE C"},
        {"Bottom_Right", "EYES ON THE MOVE ALL NIGHT LONG, EVERY NIGHT|LIVE FROM THE FLOOR"},
        {"Font", "1"}}},
      {"logo-with-text", {{"Logo", logo}}},
      {"logo-centre", {{"Logo", logo}, {"Logo_Place", "6"}, {"Logo_Size", "1.5"}}},
      {"person-matte", {{"Scope", "1"}}, true},
      {"scale50", {{"Render_Scale", "3"}}},
  };
}

class Golden : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    testhost::EnsureGLContext();
    WriteLogo();
  }

  static uint32_t ParamIndex(const char* name) {
    const auto& m = testhost::PinpointBox();
    const uint32_t count = m.CallValue(FF_GET_NUM_PARAMETERS, 0);
    for (uint32_t i = 0; i < count; ++i) {
      const char* n = m.CallText(FF_GET_PARAMETER_NAME, i);
      if (n && std::strcmp(n, name) == 0) return i;
    }
    ADD_FAILURE() << "no parameter " << name;
    return count;
  }

  static void Apply(void* inst, const Setting& s) {
    const auto& m = testhost::PinpointBox();
    const uint32_t index = ParamIndex(s.name);
    const uint32_t type = m.CallValue(FF_GET_PARAMETER_TYPE, index);
    SetParameterStruct set{index, {}};
    if (type == FF_TYPE_TEXT || type == FF_TYPE_FILE) {
      set.NewParameterValue.PointerValue = const_cast<char*>(s.value.c_str());
    } else {
      set.NewParameterValue.UIntValue = FloatBits(std::stof(s.value));
    }
    ASSERT_EQ(m.CallPtr(FF_SET_PARAMETER, &set, inst), FF_SUCCESS) << s.name;
  }

  // Renders the case and returns the last frame, top-down premultiplied RGBA8.
  static std::vector<uint8_t> Render(const GoldenCase& c) {
    const auto& m = testhost::PinpointBox();
    FFGLViewportStruct vp{0, 0, kW, kH};
    FFMixed arg;
    arg.PointerValue = &vp;
    void* inst = m.Call(FF_INSTANTIATE_GL, arg).PointerValue;
    EXPECT_NE(inst, nullptr);
    if (!inst) return {};
    // The clock caption would change with the wall clock.
    Apply(inst, {"Top_Right", "CAMERA|LIVE"});
    for (const Setting& s : c.settings) Apply(inst, s);
    InputTexture input(kW, kH, false);
    testhost::Image output(kW, kH);
    for (int i = 0; i < kFrames; ++i) {
      // The fixtures were recorded with the clip's first, fast walking pace.
      input.Upload(SyntheticClip::Frame(i, kW, kH, c.alphaMatte, SyntheticClip::Pace::kFast));
      FFGLTextureStruct tex = input.Description();
      FFGLTextureStruct* list[1] = {&tex};
      ProcessOpenGLStruct frame{1, list, output.fbo};
      const double time = i / 30.0;
      m.CallPtr(FF_SET_TIME, &time, inst);
      glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
      glViewport(0, 0, kW, kH);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      EXPECT_EQ(m.CallPtr(FF_PROCESS_OPENGL, &frame, inst), FF_SUCCESS);
      // A finished frame makes every read-back arrive on the next frame, as on a fast GPU, so
      // the tracker sees the same detections on every run; a finished decode makes the logo
      // arrive in the same frame.
      glFinish();
      EXPECT_TRUE(testhost::WaitForBackgroundLoads());
    }
    std::vector<uint8_t> px = output.Read();
    EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
    pixels::FlipRows(px, kW, kH);
    return px;
  }
};

TEST_P(Golden, FrameMatchesTheRecordedFrame) {
  const GoldenCase c = Cases()[size_t(GetParam())];
  const std::vector<uint8_t> full = Render(c);
  ASSERT_EQ(full.size(), size_t(kW) * kH * 4);
  const std::vector<uint8_t> got = HalfSize(full);
  const std::string path = std::string(QOR_GOLDEN_DIR) + "/" + c.name + ".png";
  if (std::getenv("QOR_RECORD_GOLDEN")) {
    ASSERT_TRUE(stbi_write_png(path.c_str(), kFW, kFH, 4, got.data(), kFW * 4)) << path;
    GTEST_SKIP() << "recorded " << path;
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* want = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(want, nullptr) << "missing fixture " << path;
  ASSERT_EQ(w, kFW);
  ASSERT_EQ(h, kFH);
  // Tolerance: rounding and filtering differences only. A moved box, a lost caption or a changed
  // colour shows up far beyond it.
  double sum = 0.0;
  int far = 0, firstFar = -1;
  for (size_t i = 0; i < got.size(); i += 4) {
    int worst = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = std::abs(int(got[i + k]) - int(want[i + k]));
      sum += d;
      worst = std::max(worst, d);
    }
    if (worst > 24) {
      ++far;
      if (firstFar < 0) firstFar = int(i / 4);
    }
  }
  stbi_image_free(want);
  const double mean = sum / double(got.size());
  const double farShare = double(far) / double(kFW * kFH);
  if (mean >= 0.5 || farShare >= 0.002) {
    const std::string out = std::string(QOR_TEST_TMP) + "/golden-" + c.name + "-got.png";
    stbi_write_png(out.c_str(), kW, kH, 4, full.data(), kW * 4);
    ADD_FAILURE() << c.name << ": mean difference " << mean << ", " << far << " pixels off by more than 24 (first at x "
                  << 2 * (firstFar % kFW) << " y " << 2 * (firstFar / kFW) << "); this frame: " << out;
  }
}

// Drawn over its tiles, the overlay pass gives the frame it gives over the whole target: every
// pixel an overlay inks lies in a tile marked for it. Only rounding differs (away from the
// overlays the background pass keeps the input within its alpha without a division and a
// product), by at most a level.
TEST_P(Golden, TheOverlayTilesHoldEveryOverlay) {
  const GoldenCase c = Cases()[size_t(GetParam())];
  const std::vector<uint8_t> tiled = Render(c);
  setenv("FX_OVERLAY_TILES", "0", 1);
  const std::vector<uint8_t> whole = Render(c);
  unsetenv("FX_OVERLAY_TILES");
  ASSERT_EQ(tiled.size(), size_t(kW) * kH * 4);
  ASSERT_EQ(whole.size(), tiled.size());
  int worst = 0;
  size_t at = 0;
  for (size_t i = 0; i < tiled.size(); ++i) {
    const int d = std::abs(int(tiled[i]) - int(whole[i]));
    if (d > worst) {
      worst = d;
      at = i / 4;
    }
  }
  EXPECT_LE(worst, 1) << c.name << ": " << worst << " levels apart at x " << at % kW << " y " << at / kW;
}

INSTANTIATE_TEST_SUITE_P(CallOut, Golden, ::testing::Range(0, int(Cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = Cases()[size_t(info.param)].name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace

int main(int argc, char** argv) {
  // The plug-in clock follows the host time, so time-driven shading repeats exactly.
  setenv("FX_DEMO_CLOCK", "1", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
