#version 410 core
// Background model, first pass: the field texel's colour (the 2 x 2 supersample averaged) and its
// subject value: how far the colour lies from the learned background, beyond the background's own
// variation, through the soft threshold `lumaKey` +- 0.04. Output (colour, subject).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D meanTex;  // rgb background colour
uniform sampler2D varTex;   // rgb colour variance
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float lumaKey;
#include "sampling.glsl"

// Colour distances within this many standard deviations of the background's variation are noise.
const float kNoiseSigmas = 2.5;

void main() {
  vec2 o = fieldTexel * 0.25;
  vec3 c = vec3(0.0);
  for (int k = 0; k < 4; ++k) {
    vec2 s = vec2((k & 1) == 0 ? -1.0 : 1.0, (k & 2) == 0 ? -1.0 : 1.0);
    c += texture(inputTexture, clamp(uv + s * o, 0.0, 1.0) * maxUV).rgb;
  }
  // A float input may carry NaN or infinity, which the model would otherwise keep.
  c = any(isnan(c)) || any(isinf(c)) ? vec3(0.0) : c * 0.25;
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 mean = fxTexel(meanTex, p, 0).rgb;
  vec3 var = fxTexel(varTex, p, 0).rgb;
  float d = max(length(c - mean) - kNoiseSigmas * sqrt(var.r + var.g + var.b), 0.0);
  // A threshold below 0.04 would report unchanged texels as part subject.
  float key = max(lumaKey, 0.04);
  fragColor = vec4(c, smoothstep(key - 0.04, key + 0.04, d));
}
