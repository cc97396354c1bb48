#version 410 core
// Physics: Lucas-Kanade flow of the soft mask + luminance signal (gradients and change from the
// flow preparation pass), body velocity with neighbour spread and persistence, and a damped
// spring driven by the body's acceleration. One pass writes both outputs: the spring state
// (location 0) and physField (location 1).
in vec2 uv;
layout(location = 0) out vec4 springOut;
layout(location = 1) out vec4 physOut;
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform usampler2D flowTex;  // flow preparation: gradient, change, soft mask, body velocity
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;
#include "sampling.glsl"
#include "half_bits.glsl"

const float kSpringK = 101.0;  // about 1.6 Hz
const float kDampingRatio = 0.35;

// Row r (0..6 from the window's bottom) of the 7 x 7 texels under the window around the texel
// whose centre is `centre`, clamped to the edge: the flow (gradient, change) and what the
// neighbour ring reads (body velocity, soft mask) of each. The integer texture takes the nearest
// texel and clamps to the edge, so a plain sample at a texel's centre reads it (on llvmpipe about
// half the cost of a texelFetch of four 32-bit channels).
void windowRow(vec2 centre, int r, out vec3 flow[7], out vec3 ring[7]) {
  float y = centre.y + float(r - 3) * fieldTexel.y;
  for (int k = 0; k < 7; ++k) {
    uvec4 c = texture(flowTex, vec2(centre.x + float(k - 3) * fieldTexel.x, y));
    vec2 changeMask = fxUnpackHalves(c.z);
    flow[k] = vec3(uintBitsToFloat(c.xy), changeMask.x);
    ring[k] = vec3(fxUnpackHalves(c.w), changeMask.y);
  }
}

// The five window taps of a row: on whole texels at 0 and +-3, halfway between two texels at
// +-1.5 (the linear sample there is their mean).
void rowTaps(vec3 c[7], out vec3 h[5]) {
  h[0] = c[0];
  h[1] = (c[1] + c[2]) * 0.5;
  h[2] = c[3];
  h[3] = (c[4] + c[5]) * 0.5;
  h[4] = c[6];
}

// Adds row j (-2..2) of the window to the Lucas-Kanade sums.
void addRow(vec3 h[5], int j, inout float sxx, inout float sxy, inout float syy, inout float sxt, inout float syt) {
  for (int i = -2; i <= 2; ++i) {
    vec3 flow = h[i + 2];
    vec2 g = flow.xy;
    float t = flow.z / dt;
    float w = exp(-float(i * i + j * j) * 0.25);
    sxx += g.x * g.x * w;
    sxy += g.x * g.y * w;
    syy += g.y * g.y * w;
    sxt += g.x * t * w;
    syt += g.y * t * w;
  }
}

// The ring of eight linear samples 2.5 texels around the centre. On the axes a sample lies halfway
// between two texels of the centre's row or column; on the diagonals 1.77 texels away in each
// direction, between four texels (f: the weights of the second column and row).
vec3 axisTap(vec3 near, vec3 far) { return 0.5 * (near + far); }

vec3 diagonalTap(vec3 s00, vec3 s10, vec3 s01, vec3 s11, vec2 f) {
  return mix(mix(s00, s10, f.x), mix(s01, s11, f.x), f.y);
}

// Adds one ring sample (body velocity, soft mask): the velocity weighted by 0.3 + the mask.
void addNeighbour(vec3 tap, inout vec2 nbr, inout float nw) {
  float w = 0.3 + tap.z;
  nbr += tap.xy * w;
  nw += w;
}

void main() {
  // The fields and this target share one size: the texel under this one is read whole.
  ivec2 t = ivec2(gl_FragCoord.xy);
  vec4 F = fxTexel(fieldTex, t, 0);
  vec4 Pp = fxTexel(physTex, t, 0);
  vec4 Vp = fxTexel(physVTex, t, 0);

  // The 5 x 5 window's taps lie 1.5 texels apart, its rows at -3, -1.5 (the mean of rows -2 and
  // -1), 0, 1.5 and 3. The 7 x 7 texels under it are each read once.
  vec2 centre = (vec2(t) + 0.5) * fieldTexel;
  vec3 f0[7], f1[7], f2[7], f3[7], f4[7], f5[7], f6[7];
  vec3 r0[7], r1[7], r2[7], r3[7], r4[7], r5[7], r6[7];
  windowRow(centre, 0, f0, r0);
  windowRow(centre, 1, f1, r1);
  windowRow(centre, 2, f2, r2);
  windowRow(centre, 3, f3, r3);
  windowRow(centre, 4, f4, r4);
  windowRow(centre, 5, f5, r5);
  windowRow(centre, 6, f6, r6);
  float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
  vec3 h[5], h2[5];
  rowTaps(f0, h);
  addRow(h, -2, sxx, sxy, syy, sxt, syt);
  rowTaps(f1, h);
  rowTaps(f2, h2);
  for (int i = 0; i < 5; ++i) h[i] = (h[i] + h2[i]) * 0.5;
  addRow(h, -1, sxx, sxy, syy, sxt, syt);
  rowTaps(f3, h);
  addRow(h, 0, sxx, sxy, syy, sxt, syt);
  rowTaps(f4, h);
  rowTaps(f5, h2);
  for (int i = 0; i < 5; ++i) h[i] = (h[i] + h2[i]) * 0.5;
  addRow(h, 1, sxx, sxy, syy, sxt, syt);
  rowTaps(f6, h);
  addRow(h, 2, sxx, sxy, syy, sxt, syt);
  float tr = sxx + syy;
  float lambda = 0.02 * tr + 0.001;
  float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
  vec2 vn = -vec2((syy + lambda) * sxt - sxy * syt, (sxx + lambda) * syt - sxy * sxt) / max(det, 1e-6);
  vn = clamp(vn, -4.0, 4.0);
  vn *= smoothstep(0.03, 0.09, length(vn));
  float wc = smoothstep(20.0, 200.0, tr) * warm;

  // Counter-clockwise from the right, as the angle k x 45 degrees. Columns and rows count from
  // the window's left and bottom (the centre is 3, 3).
  const float kFrac = 0.76776695;  // 2.5 cos(45 degrees) - 1
  vec2 nbr = vec2(0.0);
  float nw = 0.0;
  addNeighbour(axisTap(r3[5], r3[6]), nbr, nw);
  addNeighbour(diagonalTap(r4[4], r4[5], r5[4], r5[5], vec2(kFrac, kFrac)), nbr, nw);
  addNeighbour(axisTap(r5[3], r6[3]), nbr, nw);
  addNeighbour(diagonalTap(r4[1], r4[2], r5[1], r5[2], vec2(1.0 - kFrac, kFrac)), nbr, nw);
  addNeighbour(axisTap(r3[1], r3[0]), nbr, nw);
  addNeighbour(diagonalTap(r1[1], r1[2], r2[1], r2[2], vec2(1.0 - kFrac, 1.0 - kFrac)), nbr, nw);
  addNeighbour(axisTap(r1[3], r0[3]), nbr, nw);
  addNeighbour(diagonalTap(r1[4], r1[5], r2[4], r2[5], vec2(kFrac, 1.0 - kFrac)), nbr, nw);
  nbr /= nw;

  float inside = smoothstep(0.3, 0.7, F.g);
  float keep = exp(-dt * mix(4.0, 1.5, inside));
  vec2 vel = mix(mix(nbr, Pp.rg, 0.35) * keep, vn, wc * 0.6) * warm;
  vec2 acc = clamp((vel - Pp.rg) / dt, -6.0, 6.0);

  float damping = 2.0 * kDampingRatio * sqrt(kSpringK);
  vec2 sv = Vp.rg + (-kSpringK * Pp.ba - damping * Vp.rg - acc * 3.0 * inertia) * dt;
  vec2 D = clamp(Pp.ba + sv * dt, -0.08, 0.08);

  springOut = vec4(sv * warm, F.g, F.a);
  physOut = vec4(vel, D * warm);
}
