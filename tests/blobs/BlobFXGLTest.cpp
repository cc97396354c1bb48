// BlobFX: its state at construction, the parameters it reads, the blob uniforms in a real program
// (zeros past the count) and a Clean that keeps the tracks.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "BlobFX.h"
#include "Kest_PinpointBox.h"
#include "TestHost.h"

namespace {

using blobs::BlobDetection;

// Opens BlobFX's tracker and the kit's main program slot to the tests.
template <class Base>
class Probe : public Base {
 public:
  using Base::TrackBlobs;
  // Joins the given fragment source to a fixed pass-through vertex stage. The tests never draw
  // with the program; they link it and read its uniforms back.
  bool CompileProgram(const char* fragment) {
    return this->shader.Compile(
        "#version 410 core\nlayout(location=0) in vec4 p; void main(){gl_Position=p;}\n", fragment);
  }
  GLuint Program() const { return this->shader.GetGLID(); }
  void ReleaseProgram() { this->shader.Release(); }
};

class BareBlobFX : public fx::BlobFX {};

// A box 0.125 wide and high around the centre. The half size 1/16 is exact in binary, so centres
// that are multiples of 1/16 give exact edges.
BlobDetection At(float cx, float cy) {
  return {cx - 0.0625f, cy - 0.0625f, cx + 0.0625f, cy + 0.0625f, 0.02f};
}

// The bare subclass adds nothing, so the counts and flags seen here come from the base class
// alone.
TEST(BlobFX, StartsWithoutTracksAddsNoParametersAndAsksForTheMotionField) {
  BareBlobFX fx;
  EXPECT_TRUE(fx.Tracks().empty());
  EXPECT_TRUE(fx.Detections().empty());
  EXPECT_EQ(fx.NextBlobId(), 1);
  EXPECT_EQ(fx.GetNumParams(), 0u);
  EXPECT_TRUE(fx.MotionFieldFlag());
  // Before the first frame there are no fields: no readback and no tracker update.
  fx.OnFieldsReady();
  EXPECT_TRUE(fx.Tracks().empty());
  EXPECT_TRUE(Kest_PinpointBox().MotionFieldFlag());
}

TEST(BlobFX, BlobSmoothIsReadByNameWithFallback) {
  // Box centre after a 0.1 move: 0.1 x (0.7 - 0.62 x Blob_Smooth); absent reads as 0.5.
  Probe<BareBlobFX> bare;
  Probe<Kest_PinpointBox> effect;  // Blob_Smooth defaults to 0.6
  for (auto* fx : {static_cast<fx::BlobFX*>(&bare), static_cast<fx::BlobFX*>(&effect)}) {
    const bool isEffect = fx == &effect;
    // The using declaration publishes TrackBlobs on the Probe types only, so the call has to go
    // through the concrete objects and not the base pointer.
    auto track = [&](const BlobDetection& d) {
      if (isEffect)
        effect.TrackBlobs({d});
      else
        bare.TrackBlobs({d});
    };
    track(At(0.5f, 0.5f));
    track(At(0.6f, 0.5f));
    // One track after two calls shows that the moved box was matched to the first one, not given a
    // track of its own.
    ASSERT_EQ(fx->Tracks().size(), 1u);
    const float* box = fx->Tracks()[0].box;
    // The effect moves by a share of 0.7 - 0.372 = 0.328, to 0.5328; the bare one by 0.7 - 0.31 =
    // 0.39, to 0.539.
    const float share = isEffect ? 0.7f - 0.62f * 0.6f : 0.7f - 0.62f * 0.5f;
    EXPECT_NEAR((box[0] + box[2]) * 0.5f, 0.5f + 0.1f * share, 1e-5f) << isEffect;
  }
}

class BlobFXGL : public ::testing::Test {
 protected:
  void SetUp() override {
    testhost::EnsureGLContext();
    // Drains errors left by earlier tests, so the closing glGetError checks speak for this test
    // only.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
};

TEST_F(BlobFXGL, UniformsReachTheProgramWithZerosPastTheCount) {
  Probe<BareBlobFX> fx;
  // The shader sums every entry so the linker keeps both arrays active; unused uniforms may be
  // removed and would have no location to query.
  ASSERT_TRUE(fx.CompileProgram(
      "#version 410 core\nout vec4 c; uniform vec4 blobBox[16]; uniform vec4 blobInfo[16];\n"
      "uniform int blobCount;\n"
      "void main(){ vec4 s = vec4(float(blobCount)); for (int i = 0; i < 16; ++i) s += blobBox[i] + "
      "blobInfo[i]; c = s; }\n"));
  const GLuint program = fx.Program();
  // glUniform calls write to the program in use, so it must be bound before the stale values are
  // set.
  glUseProgram(program);
  // Stale values from an earlier frame in every entry.
  const std::vector<float> stale(16 * 4, 9.0f);
  glUniform4fv(glGetUniformLocation(program, "blobBox"), 16, stale.data());
  glUniform4fv(glGetUniformLocation(program, "blobInfo"), 16, stale.data());

  fx.TrackBlobs({At(0.3125f, 0.6875f), At(0.8125f, 0.1875f)});
  fx.SendEffectUniforms();

  const auto entry = [&](const char* name, int i) {
    // Starts at -1 so a query that writes nothing cannot pass for the expected zeros.
    float v[4] = {-1, -1, -1, -1};
    glGetUniformfv(program,
                   glGetUniformLocation(program, (std::string(name) + "[" + std::to_string(i) + "]").c_str()),
                   v);
    return std::vector<float>(v, v + 4);
  };
  GLint count = -1;
  glGetUniformiv(program, glGetUniformLocation(program, "blobCount"), &count);
  EXPECT_EQ(count, 2);
  // Exact comparison works here: 0.3125 and 0.6875, less and plus 0.0625, give 0.25, 0.625, 0.375
  // and 0.75 without rounding.
  EXPECT_EQ(entry("blobBox", 0), (std::vector<float>{0.25f, 0.625f, 0.375f, 0.75f}));
  EXPECT_EQ(entry("blobBox", 1), (std::vector<float>{0.75f, 0.125f, 0.875f, 0.25f}));
  const auto info1 = entry("blobInfo", 1);
  EXPECT_FLOAT_EQ(info1[0], 0.2f);
  EXPECT_EQ(info1[1], 2.0f);
  EXPECT_FLOAT_EQ(info1[2], 0.02f);
  EXPECT_FLOAT_EQ(info1[3], 1.0f / 60.0f);
  // Entries 2 to 15 held 9.0, so zeros here prove they were overwritten and not merely skipped.
  for (int i = 2; i < 16; ++i) {
    EXPECT_EQ(entry("blobBox", i), std::vector<float>(4, 0.0f)) << i;
    EXPECT_EQ(entry("blobInfo", i), std::vector<float>(4, 0.0f)) << i;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // A program still in use is only marked for deletion, so it is unbound before the release.
  glUseProgram(0);
  fx.ReleaseProgram();
}

TEST_F(BlobFXGL, ProgramWithoutBlobUniformsIsLeftAlone) {
  Probe<BareBlobFX> fx;
  ASSERT_TRUE(fx.CompileProgram("#version 410 core\nout vec4 c; void main(){ c = vec4(1.0); }\n"));
  glUseProgram(fx.Program());
  fx.TrackBlobs({At(0.5f, 0.5f)});
  // The program has none of the blob uniforms, and sending them must raise no GL error.
  fx.SendEffectUniforms();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glUseProgram(0);
  fx.ReleaseProgram();
}

TEST_F(BlobFXGL, CleanKeepsTracksAndTheIdCounter) {
  Probe<BareBlobFX> fx;
  fx.TrackBlobs({At(0.25f, 0.25f), At(0.75f, 0.75f)});
  fx.Clean();
  // The second call checks that cleaning an already cleaned effect changes nothing either.
  fx.Clean();
  ASSERT_EQ(fx.Tracks().size(), 2u);
  EXPECT_EQ(fx.NextBlobId(), 3);
  // The same boxes again must continue the old tracks: the second keeps id 2 instead of taking 4.
  fx.TrackBlobs({At(0.25f, 0.25f), At(0.75f, 0.75f)});
  EXPECT_EQ(fx.Tracks()[1].id, 2);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
