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

// Fields and target share one size: every tap is a whole texel.
float sig(ivec2 q) {
  vec4 f = fxTexel(fieldTex, q, 0);
  return f.g * 0.75 + f.a * 0.25;
}

void main() {
  vec2 e = fieldTexel;
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec2 g = vec2(sig(p + ivec2(1, 0)) - sig(p - ivec2(1, 0)), sig(p + ivec2(0, 1)) - sig(p - ivec2(0, 1))) / (2.0 * e);
  vec4 v = fxTexel(physVTex, p, 0);
  fragColor = vec4(g, sig(p) - (v.b * 0.75 + v.a * 0.25), 0.0);
}
