#version 410 core
// Separable field blur. Keeps r and a; writes a small Gaussian (sigma 2 texels) into g and a
// large one (sigma 12 texels) into b. FX_BLUR_AXIS 0 blurs r horizontally into both; 1 blurs g
// and b vertically and applies the temporal field smoothing against the previous field in the
// same pass: per channel a = clamp(amin + smoothstep(0.06, 0.35, |cur - prev|), 0, 1), the
// output mix(prev, cur, a) while warm, else cur (large changes pass at once, small ones are
// low-passed). The axis is a constant of the program: a software rasteriser pays for both sides
// of a uniform branch.
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 fieldTexel;
#if FX_BLUR_AXIS == 1
uniform sampler2D prevTex;  // the published field of the previous frame
uniform float amin;
uniform float warm;
#endif
#include "sampling.glsl"

#if FX_BLUR_AXIS == 0
const ivec2 kStep = ivec2(1, 0);
float smallOf(vec4 t) { return t.r; }
float largeOf(vec4 t) { return t.r; }
#else
const ivec2 kStep = ivec2(0, 1);
float smallOf(vec4 t) { return t.g; }
float largeOf(vec4 t) { return t.b; }
#endif

// Every tap lies on a whole texel of a source as large as the target. The source takes the
// nearest texel and clamps to the edge, so a plain sample at a texel's centre reads it (on
// llvmpipe about half the cost of a texelFetch of half-float texels); the large kernel's taps at 0
// and +-3 are the small kernel's.
vec4 tap(int i) { return texture(src, (gl_FragCoord.xy + vec2(kStep * i)) * fieldTexel); }

void main() {
  vec4 c = tap(0);
  float small = smallOf(c), smallW = 1.0;
  float large = largeOf(c), largeW = 1.0;
  for (int i = 1; i <= 4; ++i) {
    float w = exp(-float(i * i) / 8.0);
    vec4 up = tap(i), down = tap(-i);
    small += w * (smallOf(up) + smallOf(down));
    smallW += 2.0 * w;
    if (i == 3) {
      float wl = exp(-1.0 / 32.0);
      large += wl * (largeOf(up) + largeOf(down));
      largeW += 2.0 * wl;
    }
  }
  for (int i = 2; i <= 7; ++i) {
    float w = exp(-float(i * i) / 32.0);
    large += w * (largeOf(tap(3 * i)) + largeOf(tap(-3 * i)));
    largeW += 2.0 * w;
  }
  vec4 cur = vec4(c.r, small / smallW, large / largeW, c.a);
#if FX_BLUR_AXIS == 0
  fragColor = cur;
#else
  vec4 prev = fxTexel(prevTex, ivec2(gl_FragCoord.xy), 0);
  vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(cur - prev)), 0.0, 1.0);
  fragColor = warm > 0.5 ? mix(prev, cur, a) : cur;
#endif
}
