#version 410 core
// Mask pass: coverage of the chosen mask mode and luminance x alpha, 2 x 2 supersampled per
// field texel. Output (coverage, 0, 0, luminance x alpha).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D bgSample;  // background mode: (colour, subject) of the background model
uniform sampler2D bgState;   // background mode: the model's state texel
uniform float bgReady;       // background mode: 1 when the model ran this frame
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 alpha, 1 luma key, 2 full frame, 3 learned background
uniform float lumaKey;

#include "luma.glsl"
#include "background_phase.glsl"
#include "sampling.glsl"

void main() {
  int mode = int(maskMode + 0.5);
  // The background model has already averaged the 2 x 2 supersample of the texel into its colour
  // and compared it with the background: luminance x alpha is the luma of that premultiplied colour.
  // Without a model this frame nothing is subject.
  if (mode == 3 && bgReady > 0.5) {
    vec4 bg = fxTexel(bgSample, ivec2(gl_FragCoord.xy), 0);
    fragColor = vec4(bg.a * bgReporting(fxTexel(bgState, ivec2(0), 0)), 0.0, 0.0, luma(bg.rgb));
    return;
  }
  vec2 o = fieldTexel * 0.25;
  float coverage = 0.0;
  float lumAlpha = 0.0;
  for (int k = 0; k < 4; ++k) {
    vec2 s = vec2((k & 1) == 0 ? -1.0 : 1.0, (k & 2) == 0 ? -1.0 : 1.0);
    vec4 c = texture(inputTexture, clamp(uv + s * o, 0.0, 1.0) * maxUV);
    float y = luma(c.a > 1e-4 ? c.rgb / c.a : vec3(0.0));
    float m = c.a;
    if (mode == 2) m = 1.0;
    else if (mode == 1) m = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * step(1e-4, c.a);
    else if (mode == 3) m = 0.0;
    coverage += m;
    lumAlpha += y * c.a;
  }
  fragColor = vec4(coverage * 0.25, 0.0, 0.0, lumAlpha * 0.25);
}
