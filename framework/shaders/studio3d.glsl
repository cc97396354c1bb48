// Shared library, after the P-space physics: studio 3D treatment of a finished premultiplied
// output. The wide blur of the mask field is a rounded body lit by a key, a rim and a fill light,
// with a glossy tube along the outline and a drop shadow. What depends only on the fields and the
// input (the lights, the tube, the shadow, the input's colour just inside the outline) is worked
// out by studioTerms; studioApply lights a colour with them. The framework works the terms out
// once per field texel into three shading fields (studioEncode), which the main program reads
// (studioFieldAt) instead of working them out at every pixel.

uniform sampler2D studioField0;  // light (key x occlusion, fill x occlusion, occlusion, highlight)
uniform sampler2D studioField1;  // tube (tint factor, white part, coverage), drop shadow
uniform sampler2D studioField2;  // the input's colour just inside the outline (rgb), rim light

// The shape of a glossy tube lying along the level line of the wide blur at 0.5 + inset x 0.2,
// lumpy with animated noise: (diffuse, specular, fresnel, coverage), all 0 off the tube.
vec4 rimTubeShape(vec2 uv, float width, float gloss, float inset, float lumpy) {
  if (width <= 0.001) return vec4(0.0);
  float hw = 0.05 + 0.14 * width;
  float cb = 0.5 + inset * 0.2;
  vec2 pp = toP(uv);
  float nz = (fbm2(pp * 7.0 + vec2(0.0, time * 0.1)) - 0.5) * lumpy * 1.2;
  float w = 1.0 - abs(fieldStep(uv, ivec2(0)).b - cb) / hw + nz;
  if (w <= 0.0) return vec4(0.0);

  // Cross-section normal from the slope of the distance to the level line, 1.5 texels each way.
  float wx = abs(fieldMidStep(uv, ivec2(1, 0), ivec2(2, 0)).b - cb) - abs(fieldMidStep(uv, ivec2(-1, 0), ivec2(-2, 0)).b - cb);
  float wy = abs(fieldMidStep(uv, ivec2(0, 1), ivec2(0, 2)).b - cb) - abs(fieldMidStep(uv, ivec2(0, -1), ivec2(0, -2)).b - cb);
  float profile = sqrt(clamp(w, 0.0, 1.0));
  vec3 N = normalize(vec3(vec2(wx, wy) / hw * 5.0 / max(profile, 0.2) + nz * 0.6, 1.0));
  vec3 Ld = normalize(vec3(-0.4, 0.6, 0.7));

  float df = max(dot(N, Ld), 0.0);
  float sp = pow(max(dot(reflect(-Ld, N), vec3(0.0, 0.0, 1.0)), 0.0), 20.0 + 60.0 * gloss);
  float fr = (1.0 - N.z) * (1.0 - N.z);
  return vec4(df, sp, fr, smoothstep(0.0, 0.15, w));
}

// The tube of shape `shape` (rimTubeShape) in the colours c0 (shade) and c1 (lit), highlight hi.
vec4 rimTubeColour(vec4 shape, vec3 c0, vec3 c1, vec3 hi, float gloss) {
  float df = shape.x;
  vec3 col = mix(c0, c1, df) * (0.45 + 0.7 * df) + hi * shape.y * (0.4 + gloss) + c1 * shape.z * 0.35;
  return vec4(col * shape.w, shape.w);
}

// The studio's outline tube is rimTubeColour with c0 = 0.3 t, c1 = 1.15 t + 0.05, white
// highlights and gloss 0.9 for a tint t, which is linear in t: (t x A + B) x coverage, with
// (A, B) x coverage taken from the tube at t = 1 and t = 0.
vec2 studioTubeTerms(vec4 shape) {
  float b = rimTubeColour(shape, vec3(0.0), vec3(0.05), vec3(1.0), 0.9).r;
  float ab = rimTubeColour(shape, vec3(0.3), vec3(1.2), vec3(1.0), 0.9).r;
  return vec2(ab - b, b);
}

vec4 rimTube3(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset,
              float lumpy) {
  return rimTubeColour(rimTubeShape(uv, width, gloss, inset, lumpy), c0, c1, hi, gloss);
}

// The studio treatment's amounts (relief, edge, shadow) for a Studio_3D value.
vec3 studioAmounts(float studio) { return vec3(0.9, 0.6, 0.7) * studio; }

// The terms of the studio treatment at uv that do not depend on the colour lit.
struct StudioTerms {
  vec4 light;  // key x occlusion, fill x occlusion, occlusion, white highlight
  vec4 tube;   // the outline tube in a tint t, (t x A + B, 1) x coverage: (A x coverage, B x
               // coverage, coverage), and the drop shadow
  vec4 extra;  // the input's straight colour just inside the outline (grey where it is
               // transparent), rim light
};

StudioTerms studioTerms(vec2 uv, float relief, float edge, float shadow) {
  StudioGeometry s = studioGeometry(uv);
  vec3 N = normalize(vec3(-(s.gB * 7.5 + s.gL * 2.2) * relief, 1.0));

  // The warm key light swings with the body's motion, so highlights slide as on a turning object.
  vec2 bv = bodyVelStep(uv) * 1.6;
  const vec3 V = vec3(0.0, 0.0, 1.0);
  vec3 Lk = normalize(vec3(-0.45 - bv.x * 0.5, 0.62 - bv.y * 0.5, 0.62));
  vec3 Lr = normalize(vec3(0.75, 0.25, -0.35));
  vec3 Lf = normalize(vec3(0.5, -0.3, 0.8));

  float dk = max(dot(N, Lk), 0.0);
  float df = max(dot(N, Lf), 0.0);
  float wrapR = clamp((dot(N, Lr) + 0.55) / 1.55, 0.0, 1.0);
  float fres = pow(1.0 - max(N.z, 0.0), 2.5);
  vec3 Hk = normalize(Lk + V);
  float coat = pow(max(dot(N, Hk), 0.0), 110.0);
  float broad = pow(max(dot(N, Hk), 0.0), 14.0);
  float ao = mix(0.55, 1.0, smoothstep(0.45, 0.92, s.F.b));  // darker in the creases

  // The tube is tinted with the input just inside the outline where the effect left the picture
  // transparent.
  vec2 g = fieldGrad(uv, 2);
  vec2 inw = length(g) > 1e-3 ? normalize(g) * 0.015 : vec2(0.0);
  vec4 s4 = srcPM(uv + inw);
  vec3 inside = s4.a > 1e-3 ? s4.rgb / s4.a : vec3(0.6);

  // Soft offset shadow plus tight contact shadow, sampled up and to the left of the pixel.
  float sh = smoothstep(0.05, 0.55, fieldB(uv - vec2(0.02, -0.032))) * 0.55 +
             smoothstep(0.3, 0.6, fieldB(uv - vec2(0.004, -0.006))) * 0.35;

  StudioTerms t;
  t.light = vec4(dk * ao, df * ao, ao, coat * 0.95 + broad * 0.18);
  vec4 shape = rimTubeShape(uv, edge, 0.9, 0.35, 0.55);
  t.tube = vec4(studioTubeTerms(shape), shape.w, clamp(sh * shadow, 0.0, 0.9));
  t.extra = vec4(inside, fres * wrapR * 0.9);
  return t;
}

// The studio treatment of fx with the terms t worked out at its place for the same relief.
vec4 studioApply(vec4 fx, float relief, StudioTerms t) {
  vec3 c = fx.a > 1e-4 ? fx.rgb / fx.a : vec3(0.0);
  float cm = max(c.r, max(c.g, c.b));
  vec3 hueC = cm > 1e-3 ? c / cm : vec3(1.0);

  vec3 lit = c * (vec3(1.0, 0.96, 0.9) * t.light.x + vec3(0.75, 0.85, 1.0) * t.light.y * 0.28 + 0.4 * t.light.z) +
             vec3(1.0, 0.97, 0.92) * t.light.w + mix(vec3(0.65, 0.8, 1.0), hueC, 0.65) * t.extra.w;
  lit = 1.0 - exp(-lit * 1.7);
  lit = mix(vec3(luma(lit)), lit, 1.18);
  vec4 r = vec4(mix(c, lit, clamp(relief * 1.1, 0.0, 1.0)) * fx.a, fx.a);

  vec3 tint = fx.a > 0.25 ? c : t.extra.rgb;
  vec4 res = over(vec4(tint * t.tube.x + t.tube.y, t.tube.z), r);
  return over(res, vec4(0.0, 0.0, 0.0, t.tube.w * (1.0 - res.a)));
}

// Full studio treatment: dome relief, three lights, clear coat, tone mapping, the outline tube
// in the effect's own colour and a drop shadow below and to the right of the subject.
vec4 make3DPM(vec4 fx, vec2 uv, float relief, float edge, float shadow) {
  return studioApply(fx, relief, studioTerms(uv, relief, edge, shadow));
}

// The studio terms stored in 8-bit texels (each value within 0..1; filtered 8-bit texels are the
// cheapest reads a software rasteriser has) and read back from the shading fields at uv.
const float kStudioHighlightScale = 1.13;  // the highlight's largest value, 0.95 + 0.18
// The largest values of the tube's A and B (studioTubeTerms at full diffuse, specular and fresnel).
const vec2 kStudioTubeScale = vec2(1.725, 1.375);

void studioEncode(StudioTerms t, out vec4 light, out vec4 tube, out vec4 extra) {
  light = vec4(t.light.xyz, t.light.w / kStudioHighlightScale);
  tube = vec4(t.tube.xy / kStudioTubeScale, t.tube.zw);
  extra = t.extra;
}

StudioTerms studioDecode(vec4 light, vec4 tube, vec4 extra) {
  StudioTerms t;
  t.light = light * vec4(1.0, 1.0, 1.0, kStudioHighlightScale);
  t.tube = tube * vec4(kStudioTubeScale, 1.0, 1.0);
  t.extra = extra;
  return t;
}

StudioTerms studioFieldAt(vec2 uv) {
  return studioDecode(texture(studioField0, uv), texture(studioField1, uv), texture(studioField2, uv));
}
