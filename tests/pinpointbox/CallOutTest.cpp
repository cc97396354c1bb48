// The call-out effect end to end through plugMain on the real GL context: a textured subject that
// moves over a transparent background is tracked, and the output pixels show its boxes, opaque
// magnified panels and leaders, the screen frame and the corner captions.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "TestHost.h"

namespace {

using namespace ffgl;
using testhost::Image;

constexpr int kW = 320;
constexpr int kH = 180;
constexpr int kWarmUpFrames = 24;  // the tracker needs a few read-backs before a track shows

// Parameter indices in host order.
enum : uint32_t {
  kPanelBar = 11,
  kHUD = 8,
  kTextSize = 9,
  kTextBold = 10,
  kInsets = 12,
  kMix = 16,
  kTopLeft = 17,
  kTopRight = 18
};

// The subject: a narrow checkered figure that jumps back and forth by 6 pixels every frame.
struct Subject {
  int x0, y0, w, h;
  bool Contains(int x, int y, int frame) const {
    const int left = x0 + (frame % 2) * 6;
    return x >= left && x < left + w && y >= y0 && y < y0 + h;
  }
  // The area the subject ever covers, grown by `m` pixels.
  bool Near(int x, int y, int m) const {
    return x >= x0 - m && x < x0 + w + 6 + m && y >= y0 - m && y < y0 + h + m;
  }
};
constexpr Subject kCentre{150, 30, 12, 90};
constexpr Subject kLeftEdge{0, 30, 12, 90};

struct Pixels {
  std::vector<uint8_t> rgba;  // bottom row first
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * kW + x) * 4]; }
  int Alpha(int x, int y) const { return At(x, y)[3]; }
  bool Ink(int x, int y) const {  // near-white caption or hashtag ink
    const uint8_t* p = At(x, y);
    return p[3] > 128 && p[0] > 150 && p[1] > 150 && p[2] > 150;
  }
};

class CallOut : public ::testing::Test {
 protected:
  void SetUp() override {
    testhost::EnsureGLContext();
    Instantiate();
  }
  void TearDown() override {
    Release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  // A fresh instance with every parameter at its default and no track yet.
  void Instantiate() {
    FFGLViewportStruct vp{0, 0, kW, kH};
    FFMixed m;
    m.PointerValue = &vp;
    inst_ = testhost::PinpointBox().Call(FF_INSTANTIATE_GL, m).PointerValue;
    ASSERT_NE(inst_, nullptr);
  }
  void Release() {
    EXPECT_EQ(testhost::PinpointBox().CallValue(FF_DEINSTANTIATE_GL, 0, inst_), FF_SUCCESS);
  }

  void Set(uint32_t index, float value) {
    SetParameterStruct set{index, {}};
    set.NewParameterValue.UIntValue = FloatBits(value);
    ASSERT_EQ(testhost::PinpointBox().CallPtr(FF_SET_PARAMETER, &set, inst_), FF_SUCCESS);
  }
  void SetText(uint32_t index, const char* text) {
    SetParameterStruct set{index, {}};
    set.NewParameterValue.PointerValue = const_cast<char*>(text);
    ASSERT_EQ(testhost::PinpointBox().CallPtr(FF_SET_PARAMETER, &set, inst_), FF_SUCCESS);
  }

  // Frame `index` of a clip: transparent background, the subject (if any) opaque and checkered.
  static std::vector<uint8_t> Input(const Subject* subject, int index) {
    std::vector<uint8_t> px(size_t(kW) * kH * 4, 0);
    if (!subject) return px;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (!subject->Contains(x, y, index)) continue;
        uint8_t* p = &px[(size_t(y) * kW + x) * 4];
        const bool light = ((x / 5) + (y / 5)) % 2 == 0;
        p[0] = light ? 230 : 40;
        p[1] = light ? 200 : 60;
        p[2] = light ? 90 : 150;
        p[3] = 255;
      }
    }
    return px;
  }

  // Runs `frames` frames at 30 fps and returns the last output.
  Pixels Run(const Subject* subject, int frames) {
    return RunClip(frames, [subject](int i) { return Input(subject, i); });
  }
  // The input's visible size, the size of its texture and its filtering (clamped to the edge, as
  // hosts have their textures).
  struct InputLayout {
    int width = kW, height = kH, hardwareWidth = kW, hardwareHeight = kH;
    GLint filter = GL_NEAREST;
  };
  // The same with the input of frame i from clip(i) (the texture's texels, bottom row first).
  template <class Clip>
  Pixels RunClip(int frames, Clip clip, InputLayout layout = {}) {
    Image output(kW, kH);
    for (int i = 0; i < frames; ++i) {
      const std::vector<uint8_t> px = clip(i);
      Image input(layout.hardwareWidth, layout.hardwareHeight, px.data());
      glBindTexture(GL_TEXTURE_2D, input.texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, layout.filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, layout.filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
      FFGLTextureStruct tex{uint32_t(layout.width), uint32_t(layout.height), uint32_t(layout.hardwareWidth),
                            uint32_t(layout.hardwareHeight), input.texture};
      FFGLTextureStruct* list[1] = {&tex};
      ProcessOpenGLStruct frame{1, list, output.fbo};
      const double time = i / 30.0;
      testhost::PinpointBox().CallPtr(FF_SET_TIME, &time, inst_);
      glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
      glViewport(0, 0, kW, kH);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      EXPECT_EQ(testhost::PinpointBox().CallPtr(FF_PROCESS_OPENGL, &frame, inst_), FF_SUCCESS);
    }
    return {output.Read()};
  }

  void* inst_ = nullptr;
};

// What the overlay covers away from the subject: in the border band (screen frame), in the four
// caption corners, and elsewhere (call-outs); opaque panel pixels are counted separately.
struct Coverage {
  int band = 0, corners = 0, callOut = 0, opaque = 0, farFromSubject = 0;
};

Coverage Measure(const Pixels& out, const Subject& subject, int lastFrame) {
  Coverage c;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (subject.Contains(x, y, lastFrame) || out.Alpha(x, y) == 0) continue;
      const bool band = x < 8 || x >= kW - 8 || y < 8 || y >= kH - 8;
      const bool corner = (x < 90 || x >= kW - 110) && (y < 50 || y >= kH - 32);
      if (band) {
        ++c.band;
      } else if (corner) {
        ++c.corners;
      } else {
        ++c.callOut;
        if (out.Alpha(x, y) == 255) ++c.opaque;
        if (!subject.Near(x, y, int(0.45 * kH))) ++c.farFromSubject;
      }
    }
  }
  return c;
}

TEST_F(CallOut, TwoCallOutsFrameTheTrackedSubjectInsideFrameAndCaptions) {
  const Pixels out = Run(&kCentre, kWarmUpFrames);
  const Coverage c = Measure(out, kCentre, kWarmUpFrames - 1);
  EXPECT_GT(c.band, 1000);    // the screen frame runs all round
  EXPECT_GT(c.corners, 150);  // corner captions
  // Two opaque panels of 0.2 frame heights (36 px) tall and 0.8 to 1.25 times as wide.
  EXPECT_GT(c.opaque, 2 * 36 * 24);
  EXPECT_LT(c.opaque, 2 * 36 * 46);
  EXPECT_EQ(c.farFromSubject, 0);

  // Panel 0 sits left of the subject, panel 1 right of it; white hashtags stand above them.
  int opaqueLeft = 0, opaqueRight = 0, hashtagInk = 0;
  for (int y = 20; y < kH - 20; ++y) {
    for (int x = 10; x < kW - 10; ++x) {
      if (kCentre.Near(x, y, 0)) continue;
      if (out.Alpha(x, y) == 255) ++(x < kCentre.x0 ? opaqueLeft : opaqueRight);
      if (out.Ink(x, y) && y < kH - 32) ++hashtagInk;
    }
  }
  EXPECT_GT(opaqueLeft, 36 * 20);
  EXPECT_GT(opaqueRight, 36 * 20);
  EXPECT_GT(hashtagInk, 20);
}

TEST_F(CallOut, InsetsCountHudAndMix) {
  struct Case {
    float insets, hud, mix;
    int minPanels, maxPanels;  // opaque area in panels of about 36 x 36 pixels
    bool hudDrawn;
  };
  const Case cases[] = {
      {1.4f, 0.0f, 1.0f, 1, 1, false},  // head call-out only; HUD 0 keeps boxes and panels
      {1.5f, 0.0f, 1.0f, 2, 2, false},
      {3.0f, 1.0f, 1.0f, 3, 3, true},
      {3.0f, 1.0f, 0.0f, 0, 0, false},  // Mix 0 returns the input
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "Insets " << k.insets << " HUD " << k.hud << " Mix " << k.mix);
    Release();
    Instantiate();
    Set(kInsets, k.insets);
    Set(kHUD, k.hud);
    Set(kMix, k.mix);
    const Pixels out = Run(&kCentre, kWarmUpFrames);
    const Coverage c = Measure(out, kCentre, kWarmUpFrames - 1);
    const int panel = 36 * 36;
    if (k.maxPanels == 0) {
      EXPECT_EQ(out.rgba, Input(&kCentre, kWarmUpFrames - 1));
      continue;
    }
    EXPECT_GT(c.opaque, int(k.minPanels * panel * 0.7));
    EXPECT_LT(c.opaque, int(k.maxPanels * panel * 1.35));
    EXPECT_EQ(c.band > 0, k.hudDrawn);
    EXPECT_EQ(c.corners > 0, k.hudDrawn);
  }
}

TEST_F(CallOut, WithoutASubjectOnlyTheFrameAndCaptionsAreDrawn) {
  const Pixels out = Run(nullptr, 8);
  const Coverage c = Measure(out, kCentre, 0);
  EXPECT_GT(c.band, 1000);
  EXPECT_GT(c.corners, 150);
  EXPECT_EQ(c.callOut, 0);
}

// Away from the frame and the captions (no subject: the alpha stays below the mask's threshold),
// the output is the input kept within its alpha at any Mix: colour above alpha comes down to it.
TEST_F(CallOut, AwayFromTheOverlaysTheInputIsKeptWithinItsAlpha) {
  // Texel by texel where the input's visible texels and the output's pixels are one to one (in a
  // texture of the same size, or in a larger one), filtered where the input is stretched, and
  // where the host's record says the picture is wider than its texture (clamped to its edge).
  struct Case {
    const char* name;
    InputLayout layout;
  };
  const Case cases[] = {{"same size", {}},
                        {"inside a larger texture, filtered", {kW, kH, 512, 256, GL_LINEAR}},
                        {"half size, stretched", {kW / 2, kH / 2, kW / 2, kH / 2, GL_LINEAR}},
                        {"wider than its texture", {kW, kH, kW / 2, kH, GL_LINEAR}}};
  for (const Case& c : cases) {
    const InputLayout& in = c.layout;
    const bool oneToOne =
        in.width == kW && in.height == kH && in.hardwareWidth >= kW && in.hardwareHeight >= kH;
    // One to one: colour above alpha almost everywhere, changing from pixel to pixel, so a read of
    // a neighbour shows. Otherwise red and green alternate from texel to texel, so a filtered read
    // between two texels differs from either; blue above alpha.
    const auto texel = [&](int x, int y, int ch) -> int {
      if (!oneToOne) return ch == 3 ? 200 : ch == 0 ? x % 2 * 200 : ch == 1 ? y % 2 * 180 : 250;
      const int v[4] = {(x * 7) % 256, (x * 3 + y * 5) % 256, (y * 11) % 256, (x + y) % 4 * 25};
      return v[ch];
    };
    std::vector<uint8_t> px(size_t(in.hardwareWidth) * in.hardwareHeight * 4, 255);
    for (int y = 0; y < std::min(in.height, in.hardwareHeight); ++y)
      for (int x = 0; x < std::min(in.width, in.hardwareWidth); ++x)
        for (int ch = 0; ch < 4; ++ch)
          px[(size_t(y) * in.hardwareWidth + x) * 4 + ch] = uint8_t(texel(x, y, ch));
    // The input under output pixel (x, y): its texel, or the bilinear mean of the four texels
    // around the filtered position, clamped to the texture's edge.
    const auto want = [&](int x, int y, int ch) -> double {
      if (oneToOne) return texel(x, y, ch);
      const double u = (x + 0.5) * in.width / kW - 0.5, v = (y + 0.5) * in.height / kH - 0.5;
      const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
      const double fx = u - x0, fy = v - y0;
      const auto at = [&](int tx, int ty) {
        const int cx = std::clamp(tx, 0, in.hardwareWidth - 1), cy = std::clamp(ty, 0, in.hardwareHeight - 1);
        return double(texel(cx, cy, ch));
      };
      return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
             (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    };
    for (const float mix : {1.0f, 0.5f}) {
      SCOPED_TRACE(testing::Message() << c.name << ", Mix " << mix);
      Release();
      Instantiate();
      Set(kMix, mix);
      const Pixels out = RunClip(4, [&](int) { return px; }, in);
      int off = 0;
      for (int y = 60; y < 120; ++y) {
        for (int x = 100; x < 220; ++x) {
          const uint8_t* o = out.At(x, y);
          const double alpha = want(x, y, 3);
          for (int ch = 0; ch < 4; ++ch) {
            const double w = ch < 3 ? std::min(want(x, y, ch), alpha) : alpha;
            if (std::abs(o[ch] - w) > (oneToOne ? 1.0 : 2.0)) ++off;
          }
        }
      }
      EXPECT_EQ(off, 0);
    }
  }
}

TEST_F(CallOut, ASubjectAtTheLeftEdgePushesPanelZeroInside) {
  Set(kHUD, 0.0f);
  const Pixels out = Run(&kLeftEdge, kWarmUpFrames);
  // Rows above the subject that panel 0 crosses: the panel starts 0.02 frame heights (3.6 px)
  // from the left edge.
  int rows = 0;
  for (int y = kLeftEdge.y0 + kLeftEdge.h + 1; y < kH; ++y) {
    int first = -1;
    for (int x = 0; x < 60 && first < 0; ++x) {
      if (out.Alpha(x, y) == 255) first = x;
    }
    if (first < 0) continue;
    ++rows;
    EXPECT_GE(first, 3) << "row " << y;
    EXPECT_LE(first, 5) << "row " << y;
  }
  EXPECT_GT(rows, 3);
}

TEST_F(CallOut, PanelBarAddsAColouredTitleStrip) {
  Set(kPanelBar, 1.0f);
  Set(kHUD, 0.0f);
  const Pixels out = Run(&kCentre, kWarmUpFrames);
  // The strip is in the line colour (a mid green at the default hue) and full width of a panel.
  int greenRun = 0, best = 0;
  for (int y = 0; y < kH; ++y) {
    greenRun = 0;
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = out.At(x, y);
      const bool green = p[3] == 255 && p[1] > 150 && p[0] < 100 && p[2] < 120;
      greenRun = green ? greenRun + 1 : 0;
      best = std::max(best, greenRun);
    }
  }
  EXPECT_GT(best, 25);
}

TEST_F(CallOut, CornerCaptionInkLandsAtItsCorner) {
  Set(kTextSize, 2.0f);
  const Pixels out = Run(nullptr, 2);
  // Text_Size 2: line height 0.08 frame heights; inner x 0.059. Top lines' boxes span
  // 0.797..0.957, bottom lines' 0.082..0.242 of the height.
  struct Corner {
    bool right, top;
  };
  const Corner corners[] = {{false, true}, {true, true}, {false, false}, {true, false}};
  for (const Corner& k : corners) {
    SCOPED_TRACE(testing::Message() << (k.top ? "top " : "bottom ") << (k.right ? "right" : "left"));
    int minX = kW, maxX = -1, minY = kH, maxY = -1;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if ((x >= kW / 2) != k.right || (y >= kH / 2) != k.top || !out.Ink(x, y)) continue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    ASSERT_GE(maxX, 0);
    const double ix = 0.059 * kH;
    if (k.right) {
      EXPECT_NEAR(maxX + 1, kW - ix, 2.5);
    } else {
      EXPECT_NEAR(minX, ix, 2.5);
    }
    const double lo = (k.top ? 0.797 : 0.082) * kH, hi = (k.top ? 0.957 : 0.242) * kH;
    EXPECT_GE(minY, lo - 1);
    EXPECT_LE(maxY, hi + 1);
    EXPECT_GT(maxY - minY, 0.5 * (hi - lo));  // both lines of the corner
  }
}

// The corner captions are drawn into a layer only when something they show changes: each change
// shows on the frame it is made, exactly as on an instance that had it from the start.
TEST_F(CallOut, CaptionChangesShowOnTheFrameTheyAreMade) {
  struct Step {
    uint32_t index;
    float value;
    const char* text;  // for a text parameter
  } const steps[] = {{kTopRight, 0.0f, "FIXED|TEXT"}, {kTopLeft, 0.0f, "ANOTHER LINE|WMW"},
                     {kTextSize, 1.6f, nullptr},      {kTextBold, 0.0f, nullptr},
                     {kHUD, 0.0f, nullptr},           {kTopLeft, 0.0f, "CHANGED WHILE HIDDEN"},
                     {kHUD, 0.7f, nullptr}};
  const auto apply = [this](const Step& step) {
    if (step.text) {
      SetText(step.index, step.text);
    } else {
      Set(step.index, step.value);
    }
  };
  apply(steps[0]);
  Run(nullptr, 3);
  void* const live = inst_;
  for (size_t i = 1; i < std::size(steps); ++i) {
    SCOPED_TRACE(testing::Message() << "after step " << i);
    apply(steps[i]);
    const Pixels changed = Run(nullptr, 1);
    Instantiate();
    for (size_t k = 0; k <= i; ++k) apply(steps[k]);
    const Pixels fresh = Run(nullptr, 1);
    Release();
    inst_ = live;
    EXPECT_EQ(changed.rgba, fresh.rgba);
  }
}

TEST_F(CallOut, TimeCaptionShowsTheLocalTime) {
  auto now = [] {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return std::string(text);
  };
  auto topRight = [](const Pixels& p) {
    std::vector<uint8_t> region;
    for (int y = kH / 2; y < kH; ++y) {
      for (int x = kW / 2; x < kW; ++x) region.push_back(p.Ink(x, y));
    }
    return region;
  };
  // A second may tick over while the clock frame renders (a slow, busy machine): try again then.
  for (int attempt = 0; attempt < 10; ++attempt) {
    SetText(kTopRight, "CAMERA|{TIME}");
    const std::string before = now();
    const Pixels expanded = Run(nullptr, 1);
    if (now() != before) continue;
    const std::string literal = "CAMERA|" + before;
    SetText(kTopRight, literal.c_str());
    const Pixels written = Run(nullptr, 1);
    EXPECT_EQ(topRight(expanded), topRight(written));
    return;
  }
  FAIL() << "the clock kept ticking over between frames";
}

}  // namespace
