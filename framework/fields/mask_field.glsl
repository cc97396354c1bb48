#version 410 core
// Mask pass: coverage of the chosen mask mode and luminance x alpha, 2 x 2 supersampled per
// field texel, output (coverage, 0, 0, luminance x alpha). With FX_MASK_MOTION 1 the same pass
// writes the motion field (location 1) from the same four input samples: r decaying, spreading
// motion history, g raw motion of this frame, b luminance kept for the next frame's comparison.
// FX_MASK_BACKGROUND 1 is the learned background mode once its model ran this frame;
// FX_MASK_PERSON 1 the person model's mode once the network finished a mask (its coverage is that
// mask, 256 x 144 with the top row first, sampled at the four taps, each moved back along the
// mask's velocity for the frames since the network sampled its input). These are constants of the
// program: a software rasteriser pays for both sides of a uniform branch.
in vec2 uv;
layout(location = 0) out vec4 fragColor;
#if FX_MASK_MOTION == 1
layout(location = 1) out vec4 motionOut;
uniform sampler2D prevMotion;  // the motion field of the previous frame
uniform float sens;
uniform float decay;
uniform float motionWarm;
#endif
uniform sampler2D inputTexture;
#if FX_MASK_BACKGROUND == 1
uniform sampler2D bgSample;  // (colour, subject) of the background model
uniform sampler2D bgState;   // the model's state texel
#endif
#if FX_MASK_PERSON == 1
uniform sampler2D personMask;
uniform sampler2D personMotion;  // texel 1: the mask's velocity per frame, mask coordinates
uniform float personAge;         // frames since the mask's input
#endif
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 alpha, 1 luma key, 2 full frame, 3 learned background, 4 person model
uniform float lumaKey;

#include "luma.glsl"
#include "background_phase.glsl"
#include "sampling.glsl"

void main() {
  int mode = int(maskMode + 0.5);
  ivec2 t = ivec2(gl_FragCoord.xy);  // the fields have this target's size
  vec2 o = fieldTexel * 0.25;
  float coverage = 0.0;
  float lumAlpha = 0.0;
  float motionLuma = 0.0;
#if FX_MASK_PERSON == 1
  vec2 personShift = texelFetch(personMotion, ivec2(1, 0), 0).xy * personAge;
#endif
  for (int k = 0; k < 4; ++k) {
    vec2 s = vec2((k & 1) == 0 ? -1.0 : 1.0, (k & 2) == 0 ? -1.0 : 1.0);
    vec2 q = clamp(uv + s * o, 0.0, 1.0);
    vec4 c = texture(inputTexture, q * maxUV);
    motionLuma += luma(c.rgb);
#if FX_MASK_BACKGROUND == 0
    float y = luma(c.a > 1e-4 ? c.rgb / c.a : vec3(0.0));
    float m = c.a;
#if FX_MASK_PERSON == 1
    m = fxSampleR(personMask, vec2(q.x, 1.0 - q.y) - personShift);
#else
    // Without a background model this frame, or a finished person mask, nothing is subject.
    if (mode == 2) m = 1.0;
    else if (mode == 1) m = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * step(1e-4, c.a);
    else if (mode >= 3) m = 0.0;
#endif
    coverage += m;
    lumAlpha += y * c.a;
#endif
  }
#if FX_MASK_BACKGROUND == 1
  // The background model has already averaged the 2 x 2 supersample of the texel into its colour
  // and compared it with the background: luminance x alpha is the luma of that premultiplied colour.
  vec4 bg = fxTexel(bgSample, t, 0);
  fragColor = vec4(bg.a * bgReporting(fxTexel(bgState, ivec2(0), 0)), 0.0, 0.0, luma(bg.rgb));
#else
  fragColor = vec4(coverage * 0.25, 0.0, 0.0, lumAlpha * 0.25);
#endif

#if FX_MASK_MOTION == 1
  float lc = motionLuma * 0.25;
  vec4 p = fxTexel(prevMotion, t, 0);
  float thr = mix(0.14, 0.012, sens);
  float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * motionWarm;
  float nb = 0.25 * (fxTexel(prevMotion, t + ivec2(1, 0), 0).r + fxTexel(prevMotion, t - ivec2(1, 0), 0).r +
                     fxTexel(prevMotion, t + ivec2(0, 1), 0).r + fxTexel(prevMotion, t - ivec2(0, 1), 0).r);
  float hist = max(raw, mix(p.r, nb, 0.5) * decay);
  motionOut = vec4(hist, raw, lc, 1.0);
#endif
}
