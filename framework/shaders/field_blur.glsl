#version 410 core
// Separable field blur. Keeps r and a; writes a small Gaussian (sigma 2 texels) into g and a
// large one (sigma 12 texels) into b. Pass 0 blurs r horizontally into both; pass 1 blurs g and
// b vertically.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 dir;  // one texel along the blur's axis: (1, 0) or (0, 1)
uniform int passIndex;
#include "sampling.glsl"

// Every tap lies on a whole texel of a source as large as the target: single texel reads.
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 d = ivec2(dir);
  vec4 c = fxTexel(src, p, 0);
  float small = 0.0, smallW = 0.0;
  for (int i = -4; i <= 4; ++i) {
    float w = exp(-float(i * i) / 8.0);
    vec4 t = fxTexel(src, p + d * i, 0);
    small += w * (passIndex == 0 ? t.r : t.g);
    smallW += w;
  }
  float large = 0.0, largeW = 0.0;
  for (int i = -7; i <= 7; ++i) {
    float w = exp(-float(i * i) / 32.0);
    vec4 t = fxTexel(src, p + d * (3 * i), 0);
    large += w * (passIndex == 0 ? t.r : t.b);
    largeW += w;
  }
  fragColor = vec4(c.r, small / smallW, large / largeW, c.a);
}
