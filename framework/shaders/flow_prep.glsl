#version 410 core
// Flow preparation, once per field texel: the spatial gradient (per uv unit) and the frame-to-
// frame change of the tracked signal (soft mask x 0.75 + luminance x 0.25). The physics pass
// samples it with linear filtering, which equals evaluating the differences at any offset
// position, so the 5 x 5 flow window costs one fetch per tap.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D fieldTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
#include "sampling.glsl"

float sig(vec2 q) {
  vec4 f = fxSample(fieldTex, q);
  return f.g * 0.75 + f.a * 0.25;
}

void main() {
  vec2 e = fieldTexel;
  vec2 g = vec2(sig(uv + vec2(e.x, 0.0)) - sig(uv - vec2(e.x, 0.0)),
                sig(uv + vec2(0.0, e.y)) - sig(uv - vec2(0.0, e.y))) / (2.0 * e);
  vec4 v = fxSample(physVTex, uv);
  fragColor = vec4(g, sig(uv) - (v.b * 0.75 + v.a * 0.25), 0.0);
}
