// Debris composite, splat of the piece quads into the four layers, drawn in index order with
// per-output blending: 0 front and 1 back layer "over" (one, one minus source alpha), 2 front
// glow added with the floor shadow's maximum in alpha, 3 back glow added.
layout(location = 0) out vec4 frontOut;
layout(location = 1) out vec4 backOut;
layout(location = 2) out vec4 glowFrontOut;
layout(location = 3) out vec4 glowBackOut;
uniform int shadowQuads;
uniform vec4 viewRect;  // layer viewport x, y, width, height
flat in int piece;
flat in PieceGeom geom;

void main() {
  frontOut = backOut = glowFrontOut = glowBackOut = vec4(0.0);
  vec2 uv = (gl_FragCoord.xy - viewRect.xy) / viewRect.zw;
  PieceGeom g = geom;
  if (shadowQuads == 1) {
    float s = pieceShadow(g, uv, vec2(uv.x * aspect, uv.y));
    if (!(s > 0.0)) discard;
    glowFrontOut.a = s;
    return;
  }
  // Pixels the piece does not cover are dropped before the texture reads of its colour.
  PieceShape s;
  if (!pieceCoverage(piece, g, uv, s)) discard;
  vec4 c;
  vec3 glow;
  pieceColour(piece, g, uv, s, c, glow);
  if (any(isnan(c)) || any(isinf(c)) || any(isnan(glow)) || any(isinf(glow))) discard;
  if (s.front) {
    frontOut = c;
    glowFrontOut.rgb = glow;
  } else {
    backOut = c;
    glowBackOut.rgb = glow;
  }
}
