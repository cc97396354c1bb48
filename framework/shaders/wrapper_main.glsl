// Framework main: sets the effect's input coordinates (displaced by the generic inertia), runs
// the effect body, then the studio 3D treatment, the generic motion reveal and the
// screen-anchored logo.

// 1 while the main pass draws into the debris target, whose pixels reach the host as they are:
// colour is then kept within alpha here, the one place every pixel passes anyway.
uniform float fxDebrisTarget;

void main() {
  vec2 uv0 = i_uv / maxUV;
  fxUV = i_uv;
  fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
  if (Inertia > 0.0) {
    vec2 dm;
    if (fxInertiaPre > 0.5) {
      dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
    } else {
      // 9-tap golden-angle low-pass of the spring displacement, radius 0.04 frame heights.
      float aspYX = resolution.y / max(resolution.x, 1.0);
      vec2 sum = vec2(0.0);
      float weights = 0.0;
      for (int k = 0; k < 9; ++k) {
        float a = 2.39996 * float(k);
        float r = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
        float w = k == 0 ? 2.0 : 1.0;
        sum += inertiaD(uv0 + vec2(cos(a) * r * aspYX, sin(a) * r)) * w;
        weights += w;
      }
      dm = sum / weights;
    }
    float l = length(dm);
    if (l > 0.02) dm *= 0.02 / l;
    dm *= smoothstep(0.0015, 0.005, l);
    fxUV = i_uv - dm * Inertia * maxUV;
  }
#endif
  fxMainQor();
#if FX_MAKE_3D
  if (Studio_3D > 0.001) {
    fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
  }
#endif
#if FX_MOTION_REVEAL
  if (Motion_Mode > 0.5 && Motion > 0.001) {
    float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
    fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
  }
#endif
#if FX_BRAND
  fragColor = brandScreen(fragColor, uv0);
#endif
  if (fxDebrisTarget > 0.5) fragColor.rgb = min(fragColor.rgb, fragColor.a);
}
