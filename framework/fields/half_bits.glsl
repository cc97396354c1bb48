// Half-precision bit patterns for packing two values into one 32-bit integer channel (GLSL 4.10
// has no packHalf2x16). For finite values within the half range: halves come back exactly, other
// values are rounded to the nearest half (ties to even). The bits move by scaling with the
// difference of the two exponent biases (2^112), a few operations a value: magnitudes below the
// smallest normal half (6.1e-5) become float subnormals on the way, which a rasteriser that
// flushes them (llvmpipe does) turns into zero.

const float kHalfToFloatScale = 5.192296858534828e33;  // 2^112
const float kFloatToHalfScale = 1.925929944387236e-34;  // 2^-112

uint fxHalfBits(float v) {
  uint b = floatBitsToUint(v * kFloatToHalfScale);
  uint m = b & 0x7fffffffu;
  // Round the 13 bits dropped to the nearest, ties to the even half; beyond the largest half,
  // the largest half.
  uint h = min((m + 0x0fffu + ((m >> 13) & 1u)) >> 13, 0x7bffu);
  return ((b >> 16) & 0x8000u) | h;
}

vec2 fxHalfValues(uvec2 h) {
  return uintBitsToFloat(((h & 0x7fffu) << 13) | ((h & 0x8000u) << 16)) * kHalfToFloatScale;
}

float fxHalfValue(uint h) { return fxHalfValues(uvec2(h)).x; }

uint fxPackHalves(vec2 v) { return fxHalfBits(v.x) | (fxHalfBits(v.y) << 16); }

vec2 fxUnpackHalves(uint p) { return fxHalfValues(uvec2(p & 0xffffu, p >> 16)); }
