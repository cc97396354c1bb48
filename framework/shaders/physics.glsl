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
uniform sampler2D flowTex;
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;
#include "sampling.glsl"

const float kSpringK = 101.0;  // about 1.6 Hz
const float kDampingRatio = 0.35;

// The five window taps along texel row r (0..6 from the window's bottom) of the flow field: the
// texels 3 left to 3 right of t, clamped to the edge, the +-1.5 taps the mean of their two.
void windowRow(ivec2 t, int r, ivec2 last, out vec3 h[5]) {
  int y = clamp(t.y + r - 3, 0, last.y);
  vec3 c[7];
  for (int k = 0; k < 7; ++k) c[k] = texelFetch(flowTex, ivec2(clamp(t.x + k - 3, 0, last.x), y), 0).xyz;
  h[0] = c[0];
  h[1] = (c[1] + c[2]) * 0.5;
  h[2] = c[3];
  h[3] = (c[4] + c[5]) * 0.5;
  h[4] = c[6];
}

// The ring of eight linear samples 2.5 texels around texel t, clamped to the edge. On the axes a
// sample lies halfway between two texels of t's row or column.
vec4 axisTap(sampler2D tex, ivec2 t, ivec2 d, ivec2 last) {
  return 0.5 * (texelFetch(tex, clamp(t + 2 * d, ivec2(0), last), 0) + texelFetch(tex, clamp(t + 3 * d, ivec2(0), last), 0));
}

// On the diagonals (direction s, components +-1) it lies 1.77 texels away in each direction,
// between four texels.
vec4 diagonalTap(sampler2D tex, ivec2 t, ivec2 s, ivec2 last) {
  const float kFrac = 0.76776695;  // 2.5 cos(45 degrees) - 1
  ivec2 base = t + ivec2(s.x > 0 ? 1 : -2, s.y > 0 ? 1 : -2);
  vec2 f = vec2(s.x > 0 ? kFrac : 1.0 - kFrac, s.y > 0 ? kFrac : 1.0 - kFrac);
  ivec2 a = clamp(base, ivec2(0), last);
  ivec2 b = clamp(base + 1, ivec2(0), last);
  vec4 s00 = texelFetch(tex, a, 0), s10 = texelFetch(tex, ivec2(b.x, a.y), 0);
  vec4 s01 = texelFetch(tex, ivec2(a.x, b.y), 0), s11 = texelFetch(tex, b, 0);
  return mix(mix(s00, s10, f.x), mix(s01, s11, f.x), f.y);
}

// Adds one ring sample: the body velocity weighted by 0.3 + the soft mask there.
void addNeighbour(vec4 field, vec4 phys, inout vec2 nbr, inout float nw) {
  float w = 0.3 + field.g;
  nbr += phys.rg * w;
  nw += w;
}

void main() {
  // The fields and this target share one size: the texel under this one is read whole.
  ivec2 t = ivec2(gl_FragCoord.xy);
  vec4 F = fxTexel(fieldTex, t, 0);
  vec4 Pp = fxTexel(physTex, t, 0);
  vec4 Vp = fxTexel(physVTex, t, 0);

  // The 5 x 5 window's taps lie 1.5 texels apart: on whole texels at 0 and +-3, halfway between
  // two texels at +-1.5 (the linear sample there is their mean). The 7 x 7 texels under the window
  // are each read once and the taps are formed from them, row by row.
  float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
  ivec2 last = textureSize(flowTex, 0) - 1;
  for (int j = -2; j <= 2; ++j) {
    int r = j == -2 ? 0 : j == -1 ? 1 : j == 0 ? 3 : j == 1 ? 4 : 6;
    vec3 h[5];
    windowRow(t, r, last, h);
    if (j == -1 || j == 1) {
      vec3 h2[5];
      windowRow(t, r + 1, last, h2);
      for (int i = 0; i < 5; ++i) h[i] = (h[i] + h2[i]) * 0.5;
    }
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
  float tr = sxx + syy;
  float lambda = 0.02 * tr + 0.001;
  float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
  vec2 vn = -vec2((syy + lambda) * sxt - sxy * syt, (sxx + lambda) * syt - sxy * sxt) / max(det, 1e-6);
  vn = clamp(vn, -4.0, 4.0);
  vn *= smoothstep(0.03, 0.09, length(vn));
  float wc = smoothstep(20.0, 200.0, tr) * warm;

  // Counter-clockwise from the right, as the angle k x 45 degrees.
  vec2 nbr = vec2(0.0);
  float nw = 0.0;
  addNeighbour(axisTap(fieldTex, t, ivec2(1, 0), last), axisTap(physTex, t, ivec2(1, 0), last), nbr, nw);
  addNeighbour(diagonalTap(fieldTex, t, ivec2(1, 1), last), diagonalTap(physTex, t, ivec2(1, 1), last), nbr, nw);
  addNeighbour(axisTap(fieldTex, t, ivec2(0, 1), last), axisTap(physTex, t, ivec2(0, 1), last), nbr, nw);
  addNeighbour(diagonalTap(fieldTex, t, ivec2(-1, 1), last), diagonalTap(physTex, t, ivec2(-1, 1), last), nbr, nw);
  addNeighbour(axisTap(fieldTex, t, ivec2(-1, 0), last), axisTap(physTex, t, ivec2(-1, 0), last), nbr, nw);
  addNeighbour(diagonalTap(fieldTex, t, ivec2(-1, -1), last), diagonalTap(physTex, t, ivec2(-1, -1), last), nbr, nw);
  addNeighbour(axisTap(fieldTex, t, ivec2(0, -1), last), axisTap(physTex, t, ivec2(0, -1), last), nbr, nw);
  addNeighbour(diagonalTap(fieldTex, t, ivec2(1, -1), last), diagonalTap(physTex, t, ivec2(1, -1), last), nbr, nw);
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
