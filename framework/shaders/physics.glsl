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

void main() {
  vec2 e = fieldTexel;
  // The fields and this target share one size: the texel under this one is read whole.
  ivec2 t = ivec2(gl_FragCoord.xy);
  vec4 F = fxTexel(fieldTex, t, 0);
  vec4 Pp = fxTexel(physTex, t, 0);
  vec4 Vp = fxTexel(physVTex, t, 0);

  float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      vec3 flow = fxSample(flowTex, uv + vec2(i, j) * e * 1.5).xyz;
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

  vec2 nbr = vec2(0.0);
  float nw = 0.0;
  for (int k = 0; k < 8; ++k) {
    float a = 6.28318530718 * float(k) / 8.0;
    vec2 q = uv + vec2(cos(a), sin(a)) * e * 2.5;
    float w = 0.3 + fxSample(fieldTex, q).g;
    nbr += fxSample(physTex, q).rg * w;
    nw += w;
  }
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
