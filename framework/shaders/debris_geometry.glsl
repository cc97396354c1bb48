// Debris composite: where a piece lands on the screen. Perspective from its depth, its screen
// velocity and its reach (no pixel farther than the reach from its centre is touched), and the
// floor shadow's extent. Shared by the per-pixel composite and the piece quads.
uniform float aspect;  // fxTex width / height
uniform float lastDt;  // frame step
uniform float mStretch, mExpand, mFlutA;

const float kCameraDistance = 2.0;
const float kShadowFloor = 0.03;   // floor height of the contact shadow
const float kShadowBand = 0.08;    // the shadow is drawn only below this uv height
const float kShadowCutoff = 8.0;   // Gaussian exponent beyond which a shadow counts as gone

struct PieceGeom {
  vec4 S0, S1, S2, S3;
  float persp;  // perspective scale from the depth
  vec2 cp;      // screen centre, P space
  vec2 vP;      // screen velocity, P space
  float spd;
  float sz0;    // size after perspective
  float ext;    // reach
};

PieceGeom pieceGeom(int i) {
  PieceGeom g;
  ivec2 texel = ivec2(i, 0);
  g.S0 = texelFetch(s0Tex, texel, 0);
  g.S1 = texelFetch(s1Tex, texel, 0);
  g.S2 = texelFetch(s2Tex, texel, 0);
  g.S3 = texelFetch(s3Tex, texel, 0);
  vec2 mid = vec2(aspect * 0.5, 0.5);
  g.persp = kCameraDistance / max(kCameraDistance + g.S3.x, 0.35);
  g.cp = mid + (vec2(g.S0.x * aspect, g.S0.y) - mid) * g.persp;
  g.vP = vec2(g.S0.z * aspect, g.S0.w) * g.persp;
  g.spd = length(g.vP);
  g.sz0 = g.S2.x * g.persp;
  g.ext = g.sz0 * (1.0 + mStretch * g.spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + g.spd * lastDt * 1.5;
  return g;
}

// Width of the shadow's Gaussian (its squared-distance divisor).
float shadowSpread(PieceGeom g) { return max(2.0 * g.sz0 * g.sz0, 1e-6); }

// Whether the piece casts a floor shadow at all.
bool castsShadow(PieceGeom g) { return g.S0.y - kShadowFloor < 0.2 && g.S1.x >= 0.001; }

// The floor contact shadow of a piece at uv (P = uv in P space).
float pieceShadow(PieceGeom g, vec2 uv, vec2 P) {
  if (!(g.S0.y - kShadowFloor < 0.2) || !(uv.y < kShadowBand)) return 0.0;
  vec2 sp = vec2(P.x - g.cp.x, (P.y - kShadowFloor) * 5.0);
  return exp(-dot(sp, sp) / shadowSpread(g)) * exp(-max(g.S0.y - kShadowFloor, 0.0) * 12.0) * step(0.001, g.S1.x) *
         0.5;
}
