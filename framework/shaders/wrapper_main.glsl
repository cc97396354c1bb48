// Framework main: sets the effect's input coordinates (displaced by the generic inertia), runs
// the effect body, then the studio 3D treatment, the generic motion reveal and the
// screen-anchored logo. In a split frame the background pass (FX_PASS 1) leaves the logo to the
// overlay pass (FX_PASS 2), which runs only where the effect's overlays or the logo may reach:
// the tile pass (FX_PASS 3) marks those tiles, one output texel per tile of fxTilePx pixels
// holding the effect's three overlay groups and the logo (fxTileParts): the screen-anchored one,
// and a logo the effect draws itself when it defines FX_OVERLAY_LOGO and fxOverlayLogo (true
// where that logo may have ink within `reach` of uv: the centres of the tile's pixels lie within
// `reach` of its centre along each axis, within reach x sqrt(2) in straight distance). The layer
// pass (FX_PASS 4) draws the effect's overlay layer (fxOverlayLayer) over the tiles of the third
// group.
#if FX_GENERIC_INERTIA
#include "inertia_lowpass.glsl"
#endif

#if FX_PASS == 3
uniform float fxTilePx;
#endif

// 1 while the main pass draws into the debris target, whose pixels reach the host as they are:
// colour is then kept within alpha here, the one place every pixel passes anyway.
uniform float fxDebrisTarget;

void main() {
#if FX_PASS == 3
  // The tile's centre on the main target, and how far its pixels' centres lie from it along
  // either axis (P units): half a tile less half a pixel.
  vec2 centre = gl_FragCoord.xy * fxTilePx / max(resolution, vec2(1.0));
  float reach = (fxTilePx - 1.0) * 0.5 / max(resolution.y, 1.0);
  vec3 parts = step(0.5, fxOverlayParts(centre, reach));
#if FX_BRAND
  bool logoNearby = brandScreenNearby(centre, 2.0 / max(resolution.y, 1.0) + reach);
#ifdef FX_OVERLAY_LOGO
  logoNearby = logoNearby || fxOverlayLogo(centre, reach);
#endif
  float logo = logoNearby ? 1.0 : 0.0;
#else
  float logo = 0.0;
#endif
  fragColor = vec4(parts, logo);
  return;
#endif
#if FX_PASS == 4
  fragColor = vec4(fxOverlayLayer(fxTargetPos()), 0.0, 0.0, 1.0);
  return;
#endif
  vec2 uv0 = i_uv / maxUV;
  fxUV = i_uv;
  fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
  if (Inertia > 0.0) {
    vec2 dm;
    if (fxInertiaPre > 0.5) {
      dm = fxSample(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
    } else {
      dm = fxInertiaLowPass(physField, uv0, resolution.y / max(resolution.x, 1.0));
    }
    float l = length(dm);
    if (l > 0.02) dm *= 0.02 / l;
    dm *= smoothstep(0.0015, 0.005, l);
    fxUV = i_uv - dm * Inertia * maxUV;
  }
#endif
  fxMainQor();
#if FX_MAKE_3D && FX_STUDIO_ON
  // The terms that depend only on the fields come from the shading fields of this frame.
  if (Studio_3D > 0.001) fragColor = studioApply(fragColor, studioAmounts(Studio_3D).x, studioFieldAt(uv0));
#endif
#if FX_MOTION_REVEAL
  if (Motion_Mode > 0.5 && Motion > 0.001) {
    float mv = smoothstep(0.02, 0.5, fxSampleR(revealField, i_uv));
    fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
  }
#endif
#if FX_BRAND && FX_PASS != 1
  if (fxTileParts().w > 0.5) fragColor = brandScreen(fragColor, uv0);
#endif
  if (fxDebrisTarget > 0.5) fragColor.rgb = min(fragColor.rgb, fragColor.a);
}
