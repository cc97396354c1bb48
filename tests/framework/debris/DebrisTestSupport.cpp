// Debris test support.
#include "DebrisTestSupport.h"

#include <GL/glew.h>

#include <cmath>
#include <stdexcept>

#include "FrameGeometry.h"
#include "HostGLState.h"

namespace debristest {

namespace {
// Carries hand-made data into the GL textures that the debris simulation works on, and its results
// back to the CPU. A piece is spread over several RGBA float textures, one texel in each, and one
// pair of functions holds that layout for both directions. A test uploads pieces, effect or atlas,
// runs a step, then reads back. Each access asks the state for its current texture again instead
// of keeping a name, so it follows the state from step to step.
constexpr int kFieldHeight = 270;

float Fract(float v) { return v - std::floor(v); }

// The channel order must mirror SetTexel exactly, or a piece comes back with its fields exchanged.
// Any k other than 0 to 2 means the fourth texture.
Texel TexelOf(const Piece& p, int k) {
  switch (k) {
    case 0: return {p.x, p.y, p.vx, p.vy};
    case 1: return {p.life, p.grav, p.angle, p.spin};
    case 2: return {p.size, p.phase, p.spawned, p.lifeS};
    default: return {p.z, p.vz, p.tilt, p.tiltV};
  }
}

void SetTexel(Piece& p, int k, const float* t) {
  switch (k) {
    case 0: p.x = t[0], p.y = t[1], p.vx = t[2], p.vy = t[3]; break;
    case 1: p.life = t[0], p.grav = t[1], p.angle = t[2], p.spin = t[3]; break;
    case 2: p.size = t[0], p.phase = t[1], p.spawned = t[2], p.lifeS = t[3]; break;
    default: p.z = t[0], p.vz = t[1], p.tilt = t[2], p.tiltV = t[3]; break;
  }
}

// Replaces the pixels of level 0 without allocating, so the texture must already have storage of
// at least w by h. It leaves texture 0 bound, not the previous binding.
void WriteTexture(GLuint texture, int w, int h, GLenum type, const void* data) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, type, data);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}
}  // namespace

// The result lies in [0, 1). The two multipliers differ, so swapping the arguments gives another
// value, which the tests use to draw separate x and y turbulence from one seed.
float H21(float x, float y) {
  x = Fract(x * 123.34f);
  y = Fract(y * 456.21f);
  const float d = x * (x + 45.32f) + y * (y + 45.32f);
  x += d;
  y += d;
  return Fract(x * y);
}

FieldTexture::FieldTexture(const std::function<Texel(float, float)>& value) {
  std::vector<float> px(size_t(fx::kFieldWidth) * kFieldHeight * 4);
  for (int y = 0; y < kFieldHeight; ++y)
    for (int x = 0; x < fx::kFieldWidth; ++x) {
      // Samples at texel centres: row 0 is y = 0.5 / 270, about 0.0019, and lies at the bottom in
      // GL, so y grows upwards.
      const Texel t = value((x + 0.5f) / fx::kFieldWidth, (y + 0.5f) / kFieldHeight);
      std::copy(t.begin(), t.end(), &px[(size_t(y) * fx::kFieldWidth + x) * 4]);
    }
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Half floats keep 11 significant bits, so a value between 0.5 and 1 is rounded to a multiple of
  // 1/2048.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, fx::kFieldWidth, kFieldHeight, 0, GL_RGBA, GL_FLOAT, px.data());
  // The default minifying filter expects mipmaps; with only level 0 the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A lookup outside 0 to 1 gets the edge texel instead of wrapping to the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

FieldTexture::~FieldTexture() { glDeleteTextures(1, &texture_); }

Stage::Stage(int ew, int eh, int hw, int hh) : effectW(ew), effectH(eh) {
  testhost::EnsureGLContext();
  ffglex::HostGLScope hostState;
  if (!quad.Initialise() || !debris.Prepare(fx::kDebrisMaterials[0], ew, eh, hw, hh))
    throw std::runtime_error("debris stage not prepared");
}

Stage::~Stage() {
  ffglex::HostGLScope hostState;
  debris.Release();
  quad.Release();
}

// Entry i lands in texel i, its slot. Slots past the end of the list get a default Piece, so an
// empty list resets them all. The list must not exceed kPieces.
void Stage::Upload(const std::vector<Piece>& pieces) {
  std::vector<Piece> all(fx::DebrisState::kPieces);
  std::copy(pieces.begin(), pieces.end(), all.begin());
  for (int k = 0; k < fx::DebrisState::kStateTextures; ++k) {
    std::vector<float> texels;
    for (const Piece& p : all) {
      const Texel t = TexelOf(p, k);
      texels.insert(texels.end(), t.begin(), t.end());
    }
    WriteTexture(debris.State().Current(k), fx::DebrisState::kPieces, 1, GL_FLOAT, texels.data());
  }
}

std::vector<Piece> Stage::Read() const {
  std::vector<Piece> all(fx::DebrisState::kPieces);
  std::vector<float> texels(size_t(fx::DebrisState::kPieces) * 4);
  for (int k = 0; k < fx::DebrisState::kStateTextures; ++k) {
    glBindTexture(GL_TEXTURE_2D, debris.State().Current(k));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    for (size_t i = 0; i < all.size(); ++i) SetTexel(all[i], k, &texels[i * 4]);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return all;
}

void Stage::UploadEffect(const std::function<std::array<uint8_t, 4>(int, int)>& pixel) {
  std::vector<uint8_t> px(size_t(effectW) * effectH * 4);
  for (int y = 0; y < effectH; ++y)
    for (int x = 0; x < effectW; ++x) {
      const auto p = pixel(x, y);
      std::copy(p.begin(), p.end(), &px[(size_t(y) * effectW + x) * 4]);
    }
  WriteTexture(debris.EffectTexture(), effectW, effectH, GL_UNSIGNED_BYTE, px.data());
}

// Fills the atlas that the next step starts from, so call it before Step.
void Stage::UploadAtlas(const std::function<std::array<uint8_t, 4>(int, int)>& pixel) {
  constexpr int w = fx::DebrisState::kAtlasWidth, h = fx::DebrisState::kAtlasHeight;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto p = pixel(x, y);
      std::copy(p.begin(), p.end(), &px[(size_t(y) * w + x) * 4]);
    }
  WriteTexture(debris.State().CurrentAtlas().GetTextureID(), w, h, GL_UNSIGNED_BYTE, px.data());
}

std::vector<uint8_t> Stage::ReadAtlas() const {
  std::vector<uint8_t> px(size_t(fx::DebrisState::kAtlasWidth) * fx::DebrisState::kAtlasHeight * 4);
  glBindTexture(GL_TEXTURE_2D, debris.State().CurrentAtlas().GetTextureID());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  return px;
}

void Stage::Step(GLuint maskField, GLuint physField, int row, float dt, float amount, float collide, float ground,
                 float inertia) {
  // Set directly, without ResolveDebrisParams, so nothing is clamped here and row is a plain index
  // into the material table.
  fx::DebrisParams params;
  params.row = row;
  params.amount = amount;
  params.collide = collide;
  params.ground = ground;
  params.inertia = inertia;
  ffglex::HostGLScope hostState;
  debris.Simulate(quad, fx::DebrisFields{maskField, physField, maskField, false}, params, dt);
}

}  // namespace debristest
