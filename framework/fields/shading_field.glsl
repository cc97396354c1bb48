// Shading fields, once per field texel (the viewport is the field size): with FX_SHADING_STUDIO
// the studio treatment's terms at the amounts of Studio_3D into three outputs, else the volume
// shading's terms (vol3DTerms) into one.
#if FX_SHADING_STUDIO
layout(location = 1) out vec4 fxStudioTube;
layout(location = 2) out vec4 fxStudioExtra;
#endif

void main() {
  vec2 uv = gl_FragCoord.xy * fieldTexel;
#if FX_SHADING_STUDIO
  vec3 amounts = studioAmounts(Studio_3D);
  StudioTerms t = studioTerms(uv, amounts.x, amounts.y, amounts.z);
  studioEncode(t, fragColor, fxStudioTube, fxStudioExtra);
#else
  fragColor = vec4(vol3DTerms(uv), 0.0, 0.0);
#endif
}
