// QorFX common
// Shared library of every framework program, up to "end common": the framework uniforms and
// their accessors, coordinate spaces, hashes and noise, input and mask access, volume shading, colour
// and premultiplied-alpha helpers. uv runs 0..1 over the visible picture (origin bottom left);
// input texture coordinates are uv * maxUV; P space is x 0..ASPECT(), y 0..1.

uniform vec2 maxUV;
uniform sampler2D maskField;  // r mask, g small blur, b wide blur, a luminance
uniform vec2 fieldTexel;
uniform float beatClock;
uniform sampler2D motionField;  // r motion history, g raw motion, b luminance
uniform sampler2D physField;    // rg body velocity (uv/s), ba spring displacement (uv)
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;
uniform vec2 preTexel;

#include "sampling.glsl"

// Every accessor clamps its coordinate to the picture before sampling.
vec4 motionAt(vec2 p) { return fxSample(motionField, clamp(p, 0.0, 1.0)); }
vec2 bodyVel(vec2 p) { return fxSample(physField, clamp(p, 0.0, 1.0)).rg; }
vec2 inertiaD(vec2 p) { return fxSample(physField, clamp(p, 0.0, 1.0)).ba; }

// Past frames, newest first; any index other than 0..2 reads the oldest slot.
vec4 echoAt(int i, vec2 p) {
  vec2 q = clamp(p, 0.0, 1.0);
  if (i == 0) return fxSample(echoTex0, q);
  if (i == 1) return fxSample(echoTex1, q);
  if (i == 2) return fxSample(echoTex2, q);
  return fxSample(echoTex3, q);
}

// The unfiltered level-0 texel under p: per-cell data of a texture drawn as cells.
vec4 texelUnder(sampler2D tex, vec2 p) {
  ivec2 size = textureSize(tex, 0);
  ivec2 cell = clamp(ivec2(clamp(p, 0.0, 1.0) * vec2(size)), ivec2(0), size - 1);
  return texelFetch(tex, cell, 0);
}

vec4 stateAt(vec2 p) { return fxSample(stateTex, clamp(p, 0.0, 1.0)); }
vec4 stateCell(vec2 p) { return texelUnder(stateTex, p); }
vec4 preAt(vec2 p) { return fxSample(preTex, clamp(p, 0.0, 1.0)); }
vec4 preCell(vec2 p) { return texelUnder(preTex, p); }

#define PI 3.14159265359
#define TAU 6.28318530718

// P space: one unit is the output height, so distances are isotropic.
float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
float PX() { return 1.0 / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }

// Counter-clockwise rotation of a column vector by a radians.
mat2 rot2(float a) {
  float c = cos(a), s = sin(a);
  return mat2(c, s, -s, c);
}

// Sine-free hashes: multiplies, adds and fract only, so every GPU gives the same values.
float hash11(float p) {
  p = fract(p * 0.1031);
  p *= p + 33.33;
  p *= p + p;
  return fract(p);
}

float hash21(vec2 p) {
  vec3 q = fract(p.xyx * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

vec2 hash22(vec2 p) {
  vec3 q = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yzx + 33.33);
  return fract((q.xx + q.yz) * q.zy);
}

vec3 hash32(vec2 p) {
  vec3 q = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yxz + 33.33);
  return fract((q.xxy + q.yzz) * q.zyx);
}

// Value noise in [0, 1]: smooth bilinear blend of the lattice hashes.
float vnoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float bottom = mix(hash21(i), hash21(i + vec2(1.0, 0.0)), u.x);
  float top = mix(hash21(i + vec2(0.0, 1.0)), hash21(i + vec2(1.0, 1.0)), u.x);
  return mix(bottom, top, u.y);
}

// Simplex noise helpers: the lattice permutation is computed arithmetically (no lookup texture).
vec3 snoiseMod289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 snoiseMod289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 snoisePermute(vec4 x) { return snoiseMod289((x * 34.0 + 1.0) * x); }
vec4 snoiseTaylorInvSqrt(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }

// Three-dimensional simplex noise, about -1..1.
float snoise(vec3 v) {
  const vec2 C = vec2(1.0 / 6.0, 1.0 / 3.0);
  const vec4 D = vec4(0.0, 0.5, 1.0, 2.0);

  // Skew to find the simplex cell, then the other three corners in skewed order.
  vec3 i = floor(v + dot(v, C.yyy));
  vec3 x0 = v - i + dot(i, C.xxx);
  vec3 g = step(x0.yzx, x0.xyz);
  vec3 l = 1.0 - g;
  vec3 i1 = min(g.xyz, l.zxy);
  vec3 i2 = max(g.xyz, l.zxy);
  vec3 x1 = x0 - i1 + C.xxx;
  vec3 x2 = x0 - i2 + C.yyy;
  vec3 x3 = x0 - D.yyy;

  // Permutations for z, y, x in turn.
  i = snoiseMod289(i);
  vec4 p = snoisePermute(snoisePermute(snoisePermute(
      i.z + vec4(0.0, i1.z, i2.z, 1.0)) + i.y + vec4(0.0, i1.y, i2.y, 1.0)) +
      i.x + vec4(0.0, i1.x, i2.x, 1.0));

  // Gradients from a 7 x 7 grid mapped onto an octahedron.
  float n_ = 0.142857142857;
  vec3 ns = n_ * D.wyz - D.xzx;
  vec4 j = p - 49.0 * floor(p * ns.z * ns.z);
  vec4 x_ = floor(j * ns.z);
  vec4 y_ = floor(j - 7.0 * x_);
  vec4 x = x_ * ns.x + ns.yyyy;
  vec4 y = y_ * ns.x + ns.yyyy;
  vec4 h = 1.0 - abs(x) - abs(y);
  vec4 b0 = vec4(x.xy, y.xy);
  vec4 b1 = vec4(x.zw, y.zw);
  vec4 s0 = floor(b0) * 2.0 + 1.0;
  vec4 s1 = floor(b1) * 2.0 + 1.0;
  vec4 sh = -step(h, vec4(0.0));
  vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
  vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
  vec3 p0 = vec3(a0.xy, h.x);
  vec3 p1 = vec3(a0.zw, h.y);
  vec3 p2 = vec3(a1.xy, h.z);
  vec3 p3 = vec3(a1.zw, h.w);
  vec4 norm = snoiseTaylorInvSqrt(vec4(dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3)));
  p0 *= norm.x;
  p1 *= norm.y;
  p2 *= norm.z;
  p3 *= norm.w;

  // Corner contributions max(0.6 - |x|^2, 0)^4 * dot(gradient, x).
  vec4 m = max(0.6 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
  m = m * m;
  return 42.0 * dot(m * m, vec4(dot(p0, x0), dot(p1, x1), dot(p2, x2), dot(p3, x3)));
}

// Five octaves of value noise, about 0..1; each octave is rotated and shifted against the last.
float fbm2(vec2 p) {
  float s = 0.0, a = 0.5;
  for (int k = 0; k < 5; ++k) {
    s += a * vnoise(p);
    p = rot2(0.5) * p * 2.03 + 11.7;
    a *= 0.5;
  }
  return s / 0.96875;
}

// Four octaves of simplex noise, mapped to about 0..1.
float fbm3(vec3 p) {
  float s = 0.0, a = 0.5;
  for (int k = 0; k < 4; ++k) {
    s += a * snoise(p);
    p = p * 2.02 + vec3(5.1, 1.7, 9.3);
    a *= 0.5;
  }
  return 0.5 + 0.5 * s / 0.9375;
}

#include "luma.glsl"

// The premultiplied input at uv p, and its straight colour (black where transparent).
vec4 srcPM(vec2 p) { return texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV); }
vec3 srcRGB(vec2 p) {
  vec4 c = srcPM(p);
  return c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
}

// The premultiplied input at this pixel, its own undisplaced coordinate (fxUV0). A main program
// built with FX_INPUT_TEXELS 1 is drawn only while the target's pixels and the input's visible
// texels are one to one: it reads the texel under the pixel whole, which a filtered read at that
// texel's centre gives too, at about twice the cost on llvmpipe.
#ifndef FX_INPUT_TEXELS
#define FX_INPUT_TEXELS 0
#endif
vec4 srcPMPixel() {
#if FX_INPUT_TEXELS
  return texelFetch(inputTexture, ivec2(fxUV0 * vec2(textureSize(inputTexture, 0))), 0);
#else
  return srcPM(fxUV0 / maxUV);
#endif
}

vec4 field(vec2 p) { return fxSample(maskField, clamp(p, 0.0, 1.0)); }
// Its channel b alone (one gather).
float fieldB(vec2 p) { return fxSampleB(maskField, clamp(p, 0.0, 1.0)); }

// The mask field and the body velocity d whole field texels from uv, and the mask field midway
// between two such offsets. A pass drawn at the field's size defines FX_FIELD_TEXEL_CENTRES: its
// uv is then a texel centre, where a filtered read is one texel (midway, the mean of two), clamped
// to the edge as the accessors clamp to the picture, so it fetches those texels alone. Elsewhere
// these are the filtered accessors.
#ifdef FX_FIELD_TEXEL_CENTRES
vec4 fieldStep(vec2 uv, ivec2 d) { return fxTexel(maskField, ivec2(uv / fieldTexel) + d, 0); }
vec4 fieldMidStep(vec2 uv, ivec2 d0, ivec2 d1) { return 0.5 * (fieldStep(uv, d0) + fieldStep(uv, d1)); }
vec2 bodyVelStep(vec2 uv) { return fxTexel(physField, ivec2(uv / fieldTexel), 0).rg; }
#else
vec4 fieldStep(vec2 uv, ivec2 d) { return field(uv + vec2(d) * fieldTexel); }
vec4 fieldMidStep(vec2 uv, ivec2 d0, ivec2 d1) { return field(uv + vec2(d0 + d1) * 0.5 * fieldTexel); }
vec2 bodyVelStep(vec2 uv) { return bodyVel(uv); }
#endif

// Full-resolution person mask following Scope, Mask_Source and Luma_Key. The learned background
// ("Background", 2) exists at field resolution only: its coverage is read from the mask field.
float maskAt(vec2 p) {
  if (Scope < 0.5) return 1.0;
  int m = int(Mask_Source + 0.5);
  if (m == 2) return field(p).r;
  vec4 c = srcPM(p);
  if (m != 1) return c.a;
  vec3 straight = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
  float keyed = smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(straight));
  return c.a >= 1e-4 ? keyed : 0.0;
}

// Field neighbourhood shared by the volume and studio shading: the centre sample F, the body
// gradient gB (wide and small blur), the luminance relief gL (inside the mask only) and the
// crisp silhouette gradient gM, each a difference over two field texels each way.
struct StudioGeometry {
  vec4 F;
  vec2 gB;
  vec2 gL;
  vec2 gM;
};

StudioGeometry studioGeometry(vec2 uv) {
  vec4 fx1 = fieldStep(uv, ivec2(2, 0));
  vec4 fx0 = fieldStep(uv, ivec2(-2, 0));
  vec4 fy1 = fieldStep(uv, ivec2(0, 2));
  vec4 fy0 = fieldStep(uv, ivec2(0, -2));
  const vec2 body = vec2(0.65, 0.35);  // weights of the b and g channels
  StudioGeometry s;
  s.F = fieldStep(uv, ivec2(0));
  s.gB = vec2(dot(fx1.bg, body) - dot(fx0.bg, body), dot(fy1.bg, body) - dot(fy0.bg, body));
  s.gL = vec2(fx1.a - fx0.a, fy1.a - fy0.a) * step(0.2, s.F.r);
  s.gM = vec2(fx1.r - fx0.r, fy1.r - fy0.r);
  return s;
}

// Light volume shading of a straight colour, normalised so that a flat area keeps its colour;
// applied only on and around the subject. Its terms at uv do not depend on the colour or the
// amount: vol3D = col + amt x (col x A + B) with (A, B) = vol3DTerms(uv). The framework works them
// out once per field texel into a shading field, which the main program reads (vol3DField).
vec2 vol3DTerms(vec2 uv) {
  StudioGeometry s = studioGeometry(uv);
  vec3 N = normalize(vec3(-(s.gB * 7.0 + s.gM * 1.2 + s.gL * 1.8), 1.0));
  vec3 Ld = normalize(vec3(-0.45, 0.55, 0.7));
  vec3 H = normalize(Ld + vec3(0.0, 0.0, 1.0));
  float flatD = 0.3 + Ld.z;
  float flatS = pow(H.z, 40.0);
  float dif = (0.3 + clamp(dot(N, Ld), 0.0, 1.0)) / flatD;
  float rim = pow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
  float spc = max(pow(clamp(dot(N, H), 0.0, 1.0), 40.0) - flatS, 0.0);
  float ao = s.F.b > 0.98 ? 1.0 : smoothstep(0.0, 0.6, s.F.b) * 0.45 + 0.55;
  // lit = col x (dif x ao + 0.42 rim) + 0.28 rim + 0.55 spc, mixed in by amt x w.
  float w = smoothstep(0.02, 0.25, s.F.r + s.F.g * 0.5);
  return w * vec2(dif * ao + 0.42 * rim - 1.0, 0.28 * rim + 0.55 * spc);
}

vec3 vol3DApply(vec3 col, float amt, vec2 terms) {
  if (amt <= 0.001) return col;
  return col + amt * (col * terms.x + terms.y);
}

vec3 vol3D(vec3 col, vec2 uv, float amt) {
  if (amt <= 0.001) return col;
  return vol3DApply(col, amt, vol3DTerms(uv));
}

uniform sampler2D volumeField;  // vol3DTerms per field texel (r, g)

// vol3D from the shading field.
vec3 vol3DField(vec3 col, vec2 uv, float amt) { return vol3DApply(col, amt, texture(volumeField, uv).rg); }

vec4 vol3DPM(vec4 pm, vec2 uv, float amt) {
  vec3 straight = pm.a > 1e-4 ? pm.rgb / pm.a : vec3(0.0);
  return vec4(vol3D(straight, uv, amt) * pm.a, pm.a);
}

// Central-difference gradient of field channel ch in uv units (pointing into the subject).
vec2 fieldGrad(vec2 p, int ch) {
  vec2 e = fieldTexel * 1.5;
  float dx = fieldMidStep(p, ivec2(1, 0), ivec2(2, 0))[ch] - fieldMidStep(p, ivec2(-1, 0), ivec2(-2, 0))[ch];
  float dy = fieldMidStep(p, ivec2(0, 1), ivec2(0, 2))[ch] - fieldMidStep(p, ivec2(0, -1), ivec2(0, -2))[ch];
  return vec2(dx, dy) / (2.0 * e);
}

// Four-stop gradient map over t in 0..1.
vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d) {
  t = clamp(t, 0.0, 1.0) * 3.0;
  if (t < 1.0) return mix(a, b, t);
  if (t < 2.0) return mix(b, c, t - 1.0);
  return mix(c, d, t - 2.0);
}

// The colour 0xRRGGBB.
vec3 hex(int h) { return vec3((h >> 16) & 255, (h >> 8) & 255, h & 255) / 255.0; }

// Straight colour plus coverage to premultiplied.
vec4 outPM(vec3 c, float a) {
  a = clamp(a, 0.0, 1.0);
  return vec4(clamp(c, 0.0, 1.0) * a, a);
}

// Final guard before output: no NaN or infinity, everything in 0..1, colour never above alpha.
// NaN and infinity are the values whose exponent bits are all set: one integer test a component
// and a select, where isnan/isinf with an early return cost a software rasteriser far more.
vec4 safePM(vec4 c) {
  bool bad = any(equal(floatBitsToUint(c) & 0x7f800000u, uvec4(0x7f800000u)));
  vec4 k = clamp(c, 0.0, 1.0);
  return bad ? vec4(0.0) : vec4(min(k.rgb, vec3(k.a)), k.a);
}

// Premultiplied "over".
vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// end common
