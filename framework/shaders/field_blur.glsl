#version 410 core
// Separable field blur. Keeps r and a; writes a small Gaussian (sigma 2 texels) into g and a
// large one (sigma 12 texels) into b. Pass 0 blurs r horizontally into both; pass 1 blurs g and
// b vertically.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 dir;
uniform int passIndex;
#include "sampling.glsl"

void main() {
  vec4 c = fxSample(src, uv);
  float small = 0.0, smallW = 0.0;
  for (int i = -4; i <= 4; ++i) {
    float w = exp(-float(i * i) / 8.0);
    vec4 t = fxSample(src, uv + dir * float(i));
    small += w * (passIndex == 0 ? t.r : t.g);
    smallW += w;
  }
  float large = 0.0, largeW = 0.0;
  for (int i = -7; i <= 7; ++i) {
    float w = exp(-float(i * i) / 32.0);
    vec4 t = fxSample(src, uv + dir * 3.0 * float(i));
    large += w * (passIndex == 0 ? t.r : t.b);
    largeW += w;
  }
  fragColor = vec4(c.r, small / smallW, large / largeW, c.a);
}
