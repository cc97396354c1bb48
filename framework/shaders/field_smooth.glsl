#version 410 core
// Temporal field smoothing: large changes pass at once, small ones are low-passed.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
#include "sampling.glsl"

void main() {
  // Targets of one size: the texel under this one.
  ivec2 t = ivec2(gl_FragCoord.xy);
  vec4 c = fxTexel(curTex, t, 0);
  vec4 p = fxTexel(prevTex, t, 0);
  vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(c - p)), 0.0, 1.0);
  fragColor = warm > 0.5 ? mix(p, c, a) : c;
}
