#version 410 core
// Motion reveal detector: r decaying reveal trail, g raw detection (3 or more of the 9 texels
// around changed).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;
uniform float warm;

#include "luma.glsl"
#include "sampling.glsl"

float rawAt(vec2 q) {
  vec4 c = fxSample(curTex, q);
  vec4 p = fxSample(prevTex, q);
  return step(thr, max(abs(luma(c.rgb) - luma(p.rgb)), abs(c.a - p.a) * 0.8));
}

void main() {
  float n = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) n += rawAt(uv + vec2(i, j) * texel);
  float raw = smoothstep(2.5, 5.0, n) * warm;
  float hb = 0.5 * fxSample(histTex, uv).r +
             0.125 * (fxSample(histTex, uv + vec2(2.0 * texel.x, 0.0)).r +
                      fxSample(histTex, uv - vec2(2.0 * texel.x, 0.0)).r +
                      fxSample(histTex, uv + vec2(0.0, 2.0 * texel.y)).r +
                      fxSample(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
  fragColor = vec4(max(raw, hb * decay), raw, 0.0, 1.0);
}
