// Support for the debris tests: a prepared debris stage on the test context, hand-made piece
// state, field textures and effect pictures uploaded into it, and a CPU copy of the piece hash.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "DebrisStage.h"
#include "TestHost.h"

namespace debristest {

// One piece's state texels in the order of s0Tex..s3Tex.
struct Piece {
  float x = 0, y = 0, vx = 0, vy = 0;
  float life = 0, grav = 0, angle = 0, spin = 0;
  float size = 0, phase = 0, spawned = 0, lifeS = 1;
  float z = 0, vz = 0, tilt = 0, tiltV = 0;
};

using Texel = std::array<float, 4>;

// The piece hash of the debris programs, in float arithmetic.
float H21(float x, float y);

// A field-sized RGBA16F texture (480 x 270, linear, clamped) from a function of uv.
class FieldTexture {
 public:
  explicit FieldTexture(const std::function<Texel(float, float)>& value);
  ~FieldTexture();
  FieldTexture(const FieldTexture&) = delete;
  FieldTexture& operator=(const FieldTexture&) = delete;
  GLuint Name() const { return texture_; }

 private:
  GLuint texture_ = 0;
};

// A debris stage prepared for an fxTex of `effectW` x `effectH` and a host of `hostW` x `hostH`.
// Its calls run inside a host-state scope, as in a frame: the test's GL state comes back after each.
class Stage {
 public:
  Stage(int effectW, int effectH, int hostW, int hostH);
  ~Stage();

  fx::DebrisStage debris;
  ffglex::ScreenQuad quad;

  // Writes the current state: pieces[i] into texel i, the rest dead.
  void Upload(const std::vector<Piece>& pieces);
  std::vector<Piece> Read() const;
  // fxTex from a function of the pixel (x, y) giving premultiplied RGBA8.
  void UploadEffect(const std::function<std::array<uint8_t, 4>(int, int)>& pixel);
  // The current atlas from a function of the atlas texel.
  void UploadAtlas(const std::function<std::array<uint8_t, 4>(int, int)>& pixel);
  // The current atlas as RGBA8, bottom row first.
  std::vector<uint8_t> ReadAtlas() const;
  // One simulation step with these fields (motion unused), material row and parameter values.
  void Step(GLuint maskField, GLuint physField, int row, float dt, float amount = 1.0f, float collide = 1.0f,
            float ground = 1.0f, float inertia = 1.0f);

  int effectW, effectH;
};

// Straight pixel access to a read-back RGBA8 picture, bottom row first.
inline const uint8_t* PixelAt(const std::vector<uint8_t>& px, int width, int x, int y) {
  return &px[(size_t(y) * width + x) * 4];
}

}  // namespace debristest
