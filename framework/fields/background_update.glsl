#version 410 core
// Background model, update. While learning it keeps two samples (the first and the one half way)
// and ends with their per-channel median with the last frame, so a subject passing through the
// learning time is left out. Then, per texel: background-looking texels learn colour and variance
// at `learnRate`; subject texels stay frozen and count how long they have been subject, and a
// texel that has been subject for kAbsorbTime seconds (a parked car, a person who stays) becomes
// background. Outputs: location 0 (mean colour, subject hold time), location 1 (variance, 0).
layout(location = 0) out vec4 meanOut;
layout(location = 1) out vec4 varOut;
uniform sampler2D sampleTex;  // (colour, subject) of this frame
uniform sampler2D meanTex;
uniform sampler2D varTex;
uniform sampler2D stateTex;
uniform float dt;
uniform float learnRate;  // share of the difference learned this frame

#include "background_phase.glsl"
#include "sampling.glsl"

const float kAbsorbTime = 15.0;
const float kVarMin = 1.6e-5;   // (0.004)^2: the noise floor of an averaged field texel
const float kVarStart = 1e-4;   // (0.01)^2
const float kVarMax = 2.5e-3;   // (0.05)^2: the most variation a background texel may have

vec3 median3(vec3 a, vec3 b, vec3 c) { return max(min(a, b), min(max(a, b), c)); }

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 s = fxTexel(sampleTex, p, 0);
  vec4 m = fxTexel(meanTex, p, 0);
  vec4 v = fxTexel(varTex, p, 0);
  int phase = bgPhase(fxTexel(stateTex, ivec2(0), 0));
  if (phase == kBgFirstSample) {
    meanOut = vec4(s.rgb, 0.0);
    varOut = vec4(s.rgb, 0.0);
  } else if (phase == kBgSecondSample) {
    meanOut = m;
    varOut = vec4(s.rgb, 0.0);
  } else if (phase == kBgFinish) {
    meanOut = vec4(median3(m.rgb, v.rgb, s.rgb), 0.0);
    varOut = vec4(vec3(kVarStart), 0.0);
  } else if (phase == kBgRunning) {
    vec3 e = s.rgb - m.rgb;
    float w = learnRate * (1.0 - smoothstep(0.0, 0.3, s.a));
    vec3 mean = m.rgb + e * w;
    vec3 var = clamp(mix(v.rgb, e * e, w), vec3(kVarMin), vec3(kVarMax));
    float hold = s.a >= 0.5 ? m.a + dt : max(m.a - 2.0 * dt, 0.0);
    if (hold >= kAbsorbTime) {
      mean = s.rgb;
      var = max(var, vec3(kVarStart));
      hold = 0.0;
    }
    meanOut = vec4(mean, hold);
    varOut = vec4(var, 0.0);
  } else {
    meanOut = m;
    varOut = v;
  }
}
