// Debris materials: the table of the ten presets (look and physics of the pieces) and the
// resolution of the host's debris parameters into a material row and clean values. Plain data
// and functions, tested without GL.
#pragma once

namespace fx {

// One material preset; the field names are the uniforms the debris programs read.
struct DebrisMaterial {
  const char* name;
  float mG;         // gravity (uv/s^2 scale); [0, 0.5) floats with a small random gravity, < 0 rises
  float mTau;       // drag time constant, seconds
  float mInherit;   // share of the body velocity a piece takes
  float mPop;       // outward kick
  float mSpin;      // spin rate
  float mFlutA;     // flutter amplitude
  float mFlutW;     // flutter angular frequency
  float mStretch;   // stretch along the motion
  float mExpand;    // growth over life
  float mTwinkle;   // flicker
  float mAdditive;  // glow share of a gas
  float mLife;      // life time, seconds
  float mSizeMin;   // size range, frame heights
  float mSizeMax;
  float mSpawn;     // spawn-rate factor
  float mDrip;      // drips allowed
  float mQuant;     // pixel-grid snapping
  float mTurb;      // turbulence
  int mShape;       // drawing shape, 0..8
  float mSizeBy;    // how violence changes size (+ bigger, - smaller)
  float mRest;      // restitution
  float mFric;      // friction
  float mCollide;   // collision share (times `Collide`)
};

constexpr int kDebrisMaterialCount = 10;

// Rows in the order of the `Material` options after "None" and "Auto".
extern const DebrisMaterial kDebrisMaterials[kDebrisMaterialCount];

// The debris parameters of one frame, ready for the programs.
struct DebrisParams {
  int row = -1;  // material row 0..9; -1: debris is off this frame
  float amount = 0.0f;
  float collide = 1.0f;
  float ground = 1.0f;
  float inertia = 1.0f;
};

// Resolves the raw host values of `Debris`, `Material`, `Collide`, `Ground` and `Inertia`:
// "None" (0) or an amount of at most 0.001 switches debris off, "Auto" (1) takes `defaultRow`,
// 2..11 select rows 0..9. Values outside their ranges are clamped; a value that is not a number
// counts as the parameter's fallback.
DebrisParams ResolveDebrisParams(float debris, float material, float collide, float ground, float inertia,
                                 int defaultRow);

}  // namespace fx
