// Debris composite, vertex program of the piece quads: instance i covers what piece i can touch
// (`shadowQuads` 0: its shape's support within its reach) or the band of its floor shadow
// (`shadowQuads` 1), a pixel to spare; a dead piece, or one without a shadow, gets an empty quad.
// The piece's screen geometry goes to the fragments as it is, so they do not recompute it.
// The layer clear (DEBRIS_CLEAR_QUADS) reaches one pixel further: a multisampled host gives the
// final pass a fragment for every pixel its quads touch at any sample, not only at the centre,
// and each such pixel then reads layers of this frame, never an older frame's.
#ifdef DEBRIS_CLEAR_QUADS
const float kMarginPixels = 2.0;
#else
const float kMarginPixels = 1.0;
#endif
uniform int shadowQuads;
uniform vec2 pixel;  // one output pixel in uv
flat out int piece;
flat out PieceGeom geom;

const vec2 kCorners[6] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                vec2(0.0, 1.0));

void main() {
  piece = gl_InstanceID;
  PieceGeom g = pieceGeom(piece);
  geom = g;
  vec2 centre, axis, lo, hi;  // P space, `lo` and `hi` along and across `axis`
  bool empty;
  if (shadowQuads == 0) {
    pieceSupport(g, centre, axis, lo, hi);
    empty = !(g.life > 0.0) || any(greaterThan(lo, hi));
  } else {
    // Beyond kShadowCutoff widths the Gaussian is below 1/5000 and left out.
    float halfWidth = sqrt(kShadowCutoff * shadowSpread(g));
    centre = vec2(g.cp.x, kShadowFloor);
    axis = vec2(1.0, 0.0);
    lo = vec2(-halfWidth, -halfWidth / 5.0);
    hi = vec2(halfWidth, min(halfWidth / 5.0, kShadowBand - kShadowFloor));
    empty = !castsShadow(g);
  }
  float margin = max(pixel.x * aspect, pixel.y) * kMarginPixels;
  vec2 corner = mix(lo - margin, hi + margin, kCorners[gl_VertexID]);
  vec2 P = centre + axis * corner.x + vec2(-axis.y, axis.x) * corner.y;
  vec2 clip = vec2(P.x / aspect, P.y) * 2.0 - 1.0;
  empty = empty || any(isnan(clip)) || any(isinf(clip));
  gl_Position = vec4(empty ? vec2(-1.0) : clip, 0.0, 1.0);
}
