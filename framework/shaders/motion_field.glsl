#version 410 core
// Motion field: r decaying, spreading motion history, g raw motion of this frame, b luminance
// kept for the next frame's comparison.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float warm;

#include "luma.glsl"
#include "sampling.glsl"

void main() {
  vec2 o = fieldTexel * 0.25;
  float lc = 0.0;
  for (int k = 0; k < 4; ++k) {
    vec2 s = vec2((k & 1) == 0 ? -1.0 : 1.0, (k & 2) == 0 ? -1.0 : 1.0);
    lc += luma(texture(inputTexture, clamp(uv + s * o, 0.0, 1.0) * maxUV).rgb);
  }
  lc *= 0.25;
  ivec2 t = ivec2(gl_FragCoord.xy);  // the previous field has this target's size
  vec4 p = fxTexel(prevTex, t, 0);
  float thr = mix(0.14, 0.012, sens);
  float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;
  float nb = 0.25 * (fxTexel(prevTex, t + ivec2(1, 0), 0).r + fxTexel(prevTex, t - ivec2(1, 0), 0).r +
                     fxTexel(prevTex, t + ivec2(0, 1), 0).r + fxTexel(prevTex, t - ivec2(0, 1), 0).r);
  float hist = max(raw, mix(p.r, nb, 0.5) * decay);
  fragColor = vec4(hist, raw, lc, 1.0);
}
