#version 410 core
// Mask pass: coverage of the chosen mask mode and luminance x alpha, 2 x 2 supersampled per
// field texel. Output (coverage, 0, 0, luminance x alpha).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 alpha, 1 luma key, 2 full frame
uniform float lumaKey;

#include "luma.glsl"

void main() {
  vec2 o = fieldTexel * 0.25;
  int mode = int(maskMode + 0.5);
  float coverage = 0.0;
  float lumAlpha = 0.0;
  for (int k = 0; k < 4; ++k) {
    vec2 s = vec2((k & 1) == 0 ? -1.0 : 1.0, (k & 2) == 0 ? -1.0 : 1.0);
    vec4 c = texture(inputTexture, clamp(uv + s * o, 0.0, 1.0) * maxUV);
    float y = luma(c.a > 1e-4 ? c.rgb / c.a : vec3(0.0));
    float m = c.a;
    if (mode == 2) m = 1.0;
    else if (mode == 1) m = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * step(1e-4, c.a);
    coverage += m;
    lumAlpha += y * c.a;
  }
  fragColor = vec4(coverage * 0.25, 0.0, 0.0, lumAlpha * 0.25);
}
