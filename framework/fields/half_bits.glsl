// Half-precision bit patterns for packing two values into one 32-bit integer channel (GLSL 4.10
// has no packHalf2x16). For finite values within the half range; values that are already halves
// come back exactly, others are rounded to the nearest half (ties to even).

uint fxHalfBits(float v) {
  uint b = floatBitsToUint(v);
  uint sign = (b >> 16) & 0x8000u;
  float a = abs(v);
  // Below the smallest normal half: a multiple of 2^-24, rounded.
  uint small = uint(roundEven(a * 16777216.0));
  int e = int((b >> 23) & 255u) - 112;
  uint m = b & 0x7fffffu;
  uint h = (uint(max(e, 0)) << 10) | (m >> 13);
  uint rest = m & 0x1fffu;
  h += (rest > 0x1000u || (rest == 0x1000u && (h & 1u) != 0u)) ? 1u : 0u;
  h = min(h, 0x7bffu);
  return sign | (e <= 0 ? small : h);
}

// Exact for every finite half, subnormals included, without relying on the rasteriser keeping
// float subnormals (llvmpipe flushes them): normals by moving the bits, subnormals as a multiple
// of 2^-24.
vec2 fxHalfValues(uvec2 h) {
  uvec2 a = h & 0x7fffu;
  vec2 normal = uintBitsToFloat((a << 13) + 0x38000000u);
  vec2 subnormal = vec2(a) * (1.0 / 16777216.0);
  vec2 magnitude = mix(subnormal, normal, greaterThanEqual(a, uvec2(0x400u)));
  return uintBitsToFloat(floatBitsToUint(magnitude) | ((h & 0x8000u) << 16));
}

float fxHalfValue(uint h) { return fxHalfValues(uvec2(h)).x; }

uint fxPackHalves(vec2 v) { return fxHalfBits(v.x) | (fxHalfBits(v.y) << 16); }

vec2 fxUnpackHalves(uint p) { return fxHalfValues(uvec2(p & 0xffffu, p >> 16)); }
