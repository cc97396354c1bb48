// Debris composite: the picture of one piece at one output pixel. One of nine shapes by
// `mShape`, cut from its atlas tile, with flutter, motion blur, pixel snapping, foreshortening
// from its tilt, studio key lighting with light from the effect around it, an end-of-life blur
// and depth of field. Split in two: the coverage (geometry only) decides whether the piece shows
// at all, so a caller can drop the pixel before the texture reads and lighting of the colour.
// Shared by the per-pixel composite and the piece quads.
uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform float ptime;  // particle clock, seconds
uniform float mTwinkle, mAdditive;

const vec3 kKeyLight = vec3(-0.4472, 0.6202, 0.6202);  // the studio key light
const float kPi = 3.14159265359;
const float kEnvReach = 0.05;  // uv distance of the four environment samples

// A piece's shape at one pixel.
struct PieceShape {
  float m;         // coverage
  float thick;     // share of the side face
  float emissive;  // share that glows instead of being lit
  float r;         // distance from the centre in sizes (per shape)
  vec2 dp;         // from the shape centre, P space
  vec2 l, lf;      // local coordinates in sizes, lf foreshortened
  vec2 q;          // along and across the motion in sizes (drop, spark)
  bool front;      // in front of the effect
};

vec4 atlasAt(int i, vec2 t) {
  vec2 tile = vec2(float(i % 12), float(i / 12));
  return fxSample(atlasTex, (tile + t) / vec2(12.0, 8.0));
}

float angleOf(vec2 v) { return (v.x == 0.0 && v.y == 0.0) ? 0.0 : atan(v.y, v.x); }

// The coverage of piece i at uv. False when the piece does not reach the pixel, is dead, hidden
// or covers 0.001 or less.
bool pieceCoverage(int i, PieceGeom g, vec2 uv, out PieceShape s) {
  s.m = s.thick = s.emissive = s.r = 0.0;
  s.dp = s.l = s.lf = s.q = vec2(0.0);
  s.front = false;
  float life = g.life;
  vec2 P = vec2(uv.x * aspect, uv.y);
  vec2 dp0 = P - g.cp;
  if (length(dp0) > g.ext || life <= 0.0) return false;
  if (mShape >= 8 && h21(vec2(float(i), floor(ptime * 15.0))) < 0.18) return false;  // digital flicker

  float z = g.S3.x;
  float age = g.age, ph = g.ph, endB = g.endB, sz = g.sz, blurLen = g.blurLen;
  vec2 dp = dp0 - g.flutter;
  if (g.spd > 1e-4 && mShape != 3 && mShape != 6) {
    vec2 e = g.vP / g.spd;
    dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + blurLen));
  }
  if (mQuant > 0.5) dp = P - shapeCentre(g);

  float fore = g.fore;
  vec2 l = vec2(g.ca * dp.x + g.sa * dp.y, -g.sa * dp.x + g.ca * dp.y) / sz;
  vec2 lf = vec2(l.x / fore, l.y);

  float m = 0.0, r = 0.0;
  if (mShape == 0) {  // chunk: a rough round shard
    float th = angleOf(lf);
    float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
    r = length(lf);
    m = 1.0 - smoothstep(rr - 0.06, rr, r);
    s.thick = smoothstep(rr - 0.12 - (1.0 - fore) * 0.25, rr - 0.04, r) * 0.35;
  } else if (mShape == 1) {  // polygon of 3 to 5 sides with a lit cut edge
    float nn = 3.0 + floor(fract(ph * 0.37) * 3.0);
    float th = angleOf(lf) + ph;
    float rp = cos(kPi / nn) / cos(mod(th, 2.0 * kPi / nn) - kPi / nn);
    r = length(lf);
    m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
    s.thick = smoothstep(0.82 * rp - 0.1 - (1.0 - fore) * 0.35, 0.82 * rp - 0.02, r);
  } else if (mShape == 2) {  // leaf with a midrib
    float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
    m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * step(abs(lf.y), 1.0);
    s.thick = smoothstep(w - 0.1, w - 0.02, abs(lf.x)) * 0.25;
  } else if (mShape == 3) {  // drop: a stretched glassy sphere
    vec2 e = g.spd > 1e-4 ? g.vP / g.spd : vec2(0.0, -1.0);
    s.q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
    s.q.x /= 1.0 + mStretch * g.spd * 8.0 + blurLen;
    m = 1.0 - smoothstep(0.85, 1.0, length(s.q));
  } else if (mShape == 4) {  // gas: three drifting puffs
    float rot = age * (0.6 + 0.4 * fract(ph));
    vec2 o1 = vec2(cos(ph + rot), sin(ph + rot)) * 0.45;
    vec2 o2 = vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot)) * 0.4;
    r = length(l);
    m = (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * dot(l - o1, l - o1)) + 0.6 * exp(-3.5 * dot(l - o2, l - o2))) * 0.32;
    s.emissive = mAdditive;
  } else if (mShape == 5) {  // light: a twinkling star
    r = length(l);
    float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + 5.0 * ph);
    m = (exp(-14.0 * r * r) +
         (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y) + exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x)) * 0.5) *
        mix(1.0, tw, mTwinkle);
    s.emissive = 1.0;
  } else if (mShape == 6) {  // spark: a streak cooling from white to red
    vec2 e = g.spd > 1e-4 ? g.vP / g.spd : vec2(0.0, 1.0);
    s.q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
    float len = 1.0 + mStretch * g.spd * 14.0 + blurLen;
    float along = clamp(s.q.x / len, -1.0, 0.3);
    m = exp(-6.0 * s.q.y * s.q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, s.q.x / len)) *
        mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * ph), mTwinkle);
    s.emissive = 1.0;
  } else if (mShape == 7) {  // sand grain
    m = 1.0 - smoothstep(0.7, 1.0, length(l));
  } else {  // digital: a pixel block
    vec2 lq = dp / sz;
    float box = max(abs(lq.x), abs(lq.y));
    m = step(box, 0.7);
    s.thick = step(0.55, box) * 0.4;
  }

  if (mShape == 4) m /= (1.0 + mExpand * (1.0 - life)) * (1.0 + mExpand * (1.0 - life));
  if (mShape == 5) m += 0.18 / (1.0 + 10.0 * r * r);

  // The last half of its life blurs the piece into a soft blob that fades out.
  float blob = exp(-1.6 * dot(lf, lf)) * 0.85;
  m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);

  float dof = clamp(abs(z) * 0.35, 0.0, 0.6);
  m *= 1.0 - 0.35 * dof;
  m *= smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
  if (m <= 0.001) return false;

  s.m = m;
  s.r = r;
  s.dp = dp;
  s.l = l;
  s.lf = lf;
  s.front = z < -0.05;
  return true;
}

// The colour of a covered piece: its premultiplied colour for its layer, and what it adds to
// that layer's glow.
void pieceColour(int i, PieceGeom g, vec2 uv, PieceShape s, out vec4 colour, out vec3 glow) {
  float ph = g.ph;
  vec2 across = vec2(kEnvReach / aspect, 0.0), up = vec2(0.0, kEnvReach);
  vec4 envS = fxSample(fxTex, uv + across) + fxSample(fxTex, uv - across) + fxSample(fxTex, uv + up) +
              fxSample(fxTex, uv - up);
  vec4 env4 = envS * 0.25;
  vec3 env = unpm(env4, vec3(0.0)) * min(env4.a + 0.15, 1.0);

  vec2 tuv = clamp(s.lf * 0.5 + 0.5, 0.02, 0.98);
  vec4 c;
  if (mShape == 0) {
    c = atlasAt(i, tuv);
  } else if (mShape == 1) {
    c = atlasAt(i, tuv);
    c.rgb += 0.3 * s.thick * c.a;
  } else if (mShape == 2) {
    c = atlasAt(i, tuv);
    c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, s.lf.x);
    c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * s.lf.x * s.lf.x) * c.a;
  } else if (mShape == 3) {
    vec3 body = unpm(atlasAt(i, vec2(0.5)), vec3(0.6));
    vec3 nd = vec3(0.9 * s.q, sqrt(max(1.0 - 0.81 * dot(s.q, s.q), 0.0)));
    float rim = 1.0 - nd.z;
    float fr = rim * rim * rim;
    vec3 col = mix(body * 1.05 + 0.08, env + body * 0.6 + 0.25, fr) +
               pow(max(dot(reflect(-kKeyLight, nd), vec3(0.0, 0.0, 1.0)), 0.0), 50.0) * 1.6;
    c = vec4(col, 0.85 + 0.15 * fr);
  } else if (mShape == 4) {
    c = vec4(unpm(atlasAt(i, clamp(s.l * 0.15 + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
  } else if (mShape == 5) {
    c = vec4(mix(unpm(atlasAt(i, vec2(0.5)), vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
  } else if (mShape == 6) {
    float cool = smoothstep(0.0, 1.0, g.age / max(mLife, 1e-3));
    vec3 hot = mix(unpm(atlasAt(i, vec2(0.5)), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8;
    c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), cool * 0.6), 1.0);
  } else if (mShape == 7) {
    c = vec4(unpm(atlasAt(i, vec2(0.5)), vec3(0.7)) * (0.8 + 0.4 * h21(vec2(float(i), 3.0))), 1.0);
  } else {
    c = atlasAt(i, clamp(s.dp / g.sz * 0.5 + 0.5, 0.02, 0.98));
  }

  // A small flat object in the room: key light on both faces, light from the effect around it
  // and bounced off the floor, darker side faces, a highlight on hard shiny shapes.
  if (s.emissive < 0.5 && mShape != 3) {
    float dif = abs(dot(g.n, kKeyLight));
    float backside = g.n.z < 0.0 ? 0.62 : 1.0;
    vec3 alb = unpm(c, vec3(0.5));
    float nearFloor = exp(-max(g.S0.y - 0.03, 0.0) * 10.0);
    vec3 floorBounce = unpm(fxSample(fxTex, vec2(uv.x, 0.04)), env) * 0.25 * nearFloor;
    vec3 col = alb * (0.34 + 0.8 * dif) * backside + env * alb * 0.45 + floorBounce * alb;
    col = mix(col, 0.55 * col, s.thick);
    if (mShape == 1 || mShape == 8) col += pow(max(dot(reflect(-kKeyLight, g.n), vec3(0.0, 0.0, 1.0)), 0.0), 40.0) * 0.8;
    c = vec4(min(col, 1.0) * c.a, c.a);
  }

  c.rgb *= 0.72 + 0.56 * fract(ph * 3.17);
  float z = g.S3.x;
  if (z > 0.0) c.rgb *= 1.0 - clamp(0.18 * z, 0.0, 0.45);
  glow = c.rgb * s.m * s.emissive;
  c *= 1.0 - s.emissive;
  colour = c * s.m;
}
