// Half-precision packing of the flow preparation on the real GL context: values that are halves
// come back exactly (the physics pass's neighbour ring depends on it), others round to the nearest
// half as the CPU's own conversion does, two values share one 32-bit channel unchanged; below the
// smallest normal half llvmpipe flushes the subnormals the bits pass through to zero.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "RenderTarget.h"
#include "ScopedBindings.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "TestHost.h"

namespace fxsrc {
extern const char pass_vertex[];
}
namespace fxtest {
extern const char half_bits[];
}

namespace {

// x: the bits of a.x as a half; y: a.x back from them; z, w: (a.y, a.z) through one packed pair.
std::vector<float> Evaluate(const std::vector<float>& values) {
  const std::string fragment = std::string("#version 410 core\nin vec2 uv;\nout vec4 fragColor;\nuniform vec4 a;\n") +
                               fxtest::half_bits +
                               "void main() {\n"
                               "  uint h = fxHalfBits(a.x);\n"
                               "  vec2 pair = fxUnpackHalves(fxPackHalves(a.yz));\n"
                               "  fragColor = vec4(float(h), fxHalfValue(h), pair);\n"
                               "}\n";
  ffglex::Shader shader;
  ffglex::ScreenQuad quad;
  ffglex::RenderTarget target;
  std::vector<float> out;
  if (!shader.Compile(fxsrc::pass_vertex, fragment.c_str()) || !quad.Initialise() ||
      !target.Initialise(1, 1, GL_RGBA32F))
    return out;
  for (size_t i = 0; i < values.size(); ++i) {
    const float next = values[(i + 1) % values.size()];
    float pixel[4] = {};
    {
      ffglex::ScopedFBOBinding fbo(target.GetFBOID());
      ffglex::ScopedViewport viewport(0, 0, 1, 1);
      shader.Use();
      shader.Set("a", values[i], values[i], next, 0.0f);
      quad.Draw();
      glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel);
    }
    out.insert(out.end(), pixel, pixel + 4);
  }
  glUseProgram(0);
  target.Release();
  quad.Release();
  shader.Release();
  return out;
}

uint16_t HalfBits(_Float16 h) {
  uint16_t bits;
  std::memcpy(&bits, &h, sizeof bits);
  return bits;
}

TEST(HalfBits, MatchTheCpuConversionAndKeepHalvesExact) {
  testhost::EnsureGLContext();
  // Halves (zero, subnormal, the smallest normal, fractions, the largest), values between halves
  // (ties go to the even half), and the range the flow preparation packs.
  const std::vector<float> values = {0.0f,         -0.0f,        5.960464e-8f, 6.103515625e-5f, 0.5f,
                                     -0.75f,       1.0f,         0.99951171875f, 65504.0f,      1.00048828125f,
                                     1.000732421875f, 3.0e-5f,   -2.5e-7f,     0.1f,            -0.3333333f,
                                     1.7f,         -3.99f,       1234.567f,    1e-10f};
  const std::vector<float> got = Evaluate(values);
  ASSERT_EQ(got.size(), values.size() * 4);
  // The CPU's half, or its signed zero below the smallest normal half where the rasteriser
  // flushes subnormals (either is right there).
  const auto subnormal = [](_Float16 want) { return std::fabs(float(want)) < 6.103515625e-5f; };
  const auto matches = [&subnormal](float got, _Float16 want) {
    const bool signedZero = got == 0.0f && std::signbit(got) == std::signbit(float(want));
    return got == float(want) || (subnormal(want) && signedZero);
  };
  for (size_t i = 0; i < values.size(); ++i) {
    const _Float16 want = _Float16(values[i]);
    const _Float16 wantNext = _Float16(values[(i + 1) % values.size()]);
    const uint16_t bits = uint16_t(got[i * 4]);
    const bool flushed = subnormal(want) && (bits & 0x7fff) == 0;
    EXPECT_TRUE(bits == HalfBits(want) || flushed) << values[i] << ": bits " << bits;
    EXPECT_TRUE(matches(got[i * 4 + 1], want)) << values[i] << ": " << got[i * 4 + 1];
    EXPECT_TRUE(matches(got[i * 4 + 2], want)) << values[i] << ": " << got[i * 4 + 2];
    EXPECT_TRUE(matches(got[i * 4 + 3], wantNext)) << values[(i + 1) % values.size()] << ": " << got[i * 4 + 3];
  }
}

}  // namespace
