#version 410 core
// Flow preparation, once per field texel: the spatial gradient (per uv unit) and the frame-to-
// frame change of the tracked signal (soft mask x 0.75 + luminance x 0.25), packed with what the
// physics pass's neighbour ring reads there (body velocity, soft mask). The physics pass then reads
// each texel of its window once, for the flow window and the ring alike.
// Output: x, y the gradient (float bits); z the change and the soft mask, w the body velocity
// (half pairs).
in vec2 uv;
out uvec4 fragColor;
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
#include "sampling.glsl"
#include "half_bits.glsl"

// Fields and target share one size: every tap is a whole texel.
float sig(vec4 f) { return f.g * 0.75 + f.a * 0.25; }
float sig(ivec2 q) { return sig(fxTexel(fieldTex, q, 0)); }

void main() {
  vec2 e = fieldTexel;
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec2 g = vec2(sig(p + ivec2(1, 0)) - sig(p - ivec2(1, 0)), sig(p + ivec2(0, 1)) - sig(p - ivec2(0, 1))) / (2.0 * e);
  vec4 f = fxTexel(fieldTex, p, 0);
  vec4 v = fxTexel(physVTex, p, 0);
  float change = sig(f) - (v.b * 0.75 + v.a * 0.25);
  fragColor = uvec4(floatBitsToUint(g), fxPackHalves(vec2(change, f.g)), fxPackHalves(fxTexel(physTex, p, 0).rg));
}
