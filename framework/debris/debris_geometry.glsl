// Debris composite: where a piece lands on the screen. Perspective from its depth, screen
// velocity, reach (no pixel farther than the reach from its centre is touched), the size, blur,
// flutter and orientation of this moment of its life, the part of the screen its shape can
// cover, and the floor shadow's extent. All of it is the same for every pixel of a piece: the
// piece quads compute it once per piece. Shared by the per-pixel composite and the piece quads.
uniform float aspect;  // fxTex width / height
uniform float lastDt;  // frame step
uniform float mLife, mStretch, mExpand, mFlutA, mFlutW, mQuant;
#ifdef DEBRIS_SHAPE
const int mShape = DEBRIS_SHAPE;  // a program built for one shape runs only that shape's code
#else
uniform int mShape;
#endif

const float kCameraDistance = 2.0;
const float kShadowFloor = 0.03;  // floor height of the contact shadow
const float kShadowBand = 0.08;   // the shadow is drawn only below this uv height
const float kShadowCutoff = 8.0;  // Gaussian exponent beyond which a shadow counts as gone

struct PieceGeom {
  vec4 S0, S1, S2, S3;
  float persp;  // perspective scale from the depth
  vec2 cp;      // screen centre, P space
  vec2 vP;      // screen velocity, P space
  float spd;
  float sz0;    // size after perspective
  float ext;    // reach
  float life, age, ph;
  float endB;     // end-of-life blur, 0 until half the life is gone
  float sz;       // drawn size
  float blurLen;  // motion blur length in sizes
  vec2 flutter;   // sideways flutter offset, P space
  float ca, sa;   // cosine and sine of the angle, flutter included
  float fore;     // foreshortening by the tilt
  vec3 n;         // face normal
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
  g.life = g.S1.x;
  g.age = (1.0 - g.life) * mLife;
  g.ph = g.S2.y;
  g.endB = 1.0 - smoothstep(0.0, 0.5, g.life);
  g.sz = g.sz0 * (1.0 + mExpand * (1.0 - g.life)) * (1.0 + 0.35 * g.endB);
  g.blurLen = g.spd * lastDt * 0.5 / max(g.sz, 1e-4);
  g.flutter = vec2(mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * g.age + g.ph), 0.0) * g.persp;
  float angle = g.S1.z, tilt = g.S3.z;
  if (mFlutW > 0.0) {
    angle += 0.7 * sin(mFlutW * g.age + 1.3 * g.ph);
    tilt += 0.9 * sin(0.7 * mFlutW * g.age + g.ph);
  }
  float ct = cos(tilt);
  g.fore = max(abs(ct), mShape == 2 ? 0.38 : 0.2);
  g.ca = cos(angle);
  g.sa = sin(angle);
  g.n = normalize(vec3(g.ca * sin(tilt), g.sa * sin(tilt), ct));
  return g;
}

// Centre of the drawn shape: the grid cell with pixel snapping, else the flutter-shifted centre.
vec2 shapeCentre(PieceGeom g) {
  if (mQuant > 0.5) {
    float q = max(g.sz, 0.004);
    return (floor(g.cp / q) + 0.5) * q;
  }
  return g.cp + g.flutter;
}

// Whether the shape is smeared along its motion (the drop and the spark stretch themselves).
bool motionBlurred(PieceGeom g) { return g.spd > 1e-4 && mShape != 3 && mShape != 6 && mQuant <= 0.5; }

// Where the piece can have any coverage: a rectangle [lo, hi] in the frame of the unit vector
// `axis` (x along it, y across), about `centre`, P space. It holds every pixel that is within
// the reach and where the shape, or the soft blob it blurs into at the end of its life, covers
// more than the 0.001 below which a piece is skipped: the shapes end sharply, and the Gaussian
// tails of the spark and the blob are cut where each is below 0.0005.
void pieceSupport(PieceGeom g, out vec2 centre, out vec2 axis, out vec2 lo, out vec2 hi) {
  centre = shapeCentre(g);
  axis = g.spd > 1e-4 ? g.vP / g.spd : vec2(1.0, 0.0);
  // The blob exp(-1.6 |lf|^2) x 0.85 x 0.35 x endB (1 - 0.85 endB) is below 0.0005 beyond 1.8.
  float blob = g.endB > 0.0 ? 1.8 : 0.0;
  if (mShape == 3) {
    if (g.spd <= 1e-4) axis = vec2(0.0, -1.0);
    float along = max(1.0 + mStretch * g.spd * 8.0 + g.blurLen, blob);
    float across = max(1.0, blob);
    lo = -vec2(along, across) * g.sz;
    hi = vec2(along, across) * g.sz;
  } else if (mShape == 6) {
    if (g.spd <= 1e-4) axis = vec2(0.0, 1.0);
    float len = 1.0 + mStretch * g.spd * 14.0 + g.blurLen;
    float across = max(1.13, blob);  // exp(-6 q.y^2) < 0.0005 beyond 1.13
    lo = -vec2(max(len, blob), across) * g.sz;
    hi = vec2(max(0.3 * len, blob), across) * g.sz;
  } else if (mShape == 4 || mShape == 5) {
    // Gas puffs and the light's halo reach past their size: the reach bounds them.
    lo = vec2(-1e6);
    hi = vec2(1e6);
  } else {
    // Chunk, polygon, leaf, sand grain, pixel block: within 1.1 sizes (blur smears along motion).
    float r = max(1.1, blob) * g.sz;
    float along = motionBlurred(g) ? r * (1.0 + g.blurLen) : r;
    lo = -vec2(along, r);
    hi = vec2(along, r);
  }
  // Within the reach: the reach's square in the same frame.
  vec2 d = g.cp - centre;
  vec2 reachCentre = vec2(dot(d, axis), dot(d, vec2(-axis.y, axis.x)));
  lo = max(lo, reachCentre - g.ext);
  hi = min(hi, reachCentre + g.ext);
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
