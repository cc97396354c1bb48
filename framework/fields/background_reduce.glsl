#version 410 core
// Background model, share of subject: sums the subject channel over blocks of 8 x 8 field texels.
// Output (sum, texels in the block, 0, 0).
out vec4 fragColor;
uniform sampler2D sampleTex;
#include "sampling.glsl"

void main() {
  ivec2 size = textureSize(sampleTex, 0);
  ivec2 base = ivec2(gl_FragCoord.xy) * 8;
  float sum = 0.0, count = 0.0;
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      ivec2 p = base + ivec2(i, j);
      if (p.x < size.x && p.y < size.y) {
        sum += fxTexel(sampleTex, p, 0).a;
        count += 1.0;
      }
    }
  }
  fragColor = vec4(sum, count, 0.0, 0.0);
}
