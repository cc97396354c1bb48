// Debris composite, vertex program of the piece quads: instance i covers the reach of piece i
// (`shadowQuads` 0) or the band of its floor shadow (`shadowQuads` 1), with a pixel to spare; a
// dead piece, or one without a shadow, gets an empty quad.
uniform int shadowQuads;
uniform vec2 pixel;  // one output pixel in uv
flat out int piece;

const vec2 kCorners[6] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                vec2(0.0, 1.0));

void main() {
  piece = gl_InstanceID;
  PieceGeom g = pieceGeom(piece);
  vec2 lo, hi;  // uv rectangle
  bool empty;
  if (shadowQuads == 0) {
    vec2 reach = vec2(g.ext / aspect, g.ext);
    lo = vec2(g.cp.x / aspect, g.cp.y) - reach;
    hi = vec2(g.cp.x / aspect, g.cp.y) + reach;
    empty = !(g.S1.x > 0.0);
  } else {
    // Beyond kShadowCutoff widths the Gaussian is below 1/5000 and left out.
    float halfWidth = sqrt(kShadowCutoff * shadowSpread(g));
    lo = vec2((g.cp.x - halfWidth) / aspect, kShadowFloor - halfWidth / 5.0);
    hi = vec2((g.cp.x + halfWidth) / aspect, min(kShadowFloor + halfWidth / 5.0, kShadowBand));
    empty = !castsShadow(g);
  }
  lo -= pixel;
  hi += pixel;
  empty = empty || any(isnan(lo)) || any(isnan(hi)) || any(isinf(lo)) || any(isinf(hi));
  vec2 corner = empty ? vec2(-1.0) : mix(lo, hi, kCorners[gl_VertexID]) * 2.0 - 1.0;
  gl_Position = vec4(corner, 0.0, 1.0);
}
