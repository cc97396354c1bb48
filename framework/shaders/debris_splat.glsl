// Debris composite, splat of the piece quads into the four layers, drawn in index order with
// per-output blending: 0 front and 1 back layer "over" (one, one minus source alpha), 2 front
// glow added with the floor shadow's maximum in alpha, 3 back glow added. With `clearPass` 1
// the quads zero the layers under them instead, so the layers never need a full clear.
layout(location = 0) out vec4 frontOut;
layout(location = 1) out vec4 backOut;
layout(location = 2) out vec4 glowFrontOut;
layout(location = 3) out vec4 glowBackOut;
uniform int shadowQuads;
uniform int clearPass;
uniform vec4 viewRect;  // layer viewport x, y, width, height
flat in int piece;

void main() {
  frontOut = backOut = glowFrontOut = glowBackOut = vec4(0.0);
  if (clearPass == 1) return;
  vec2 uv = (gl_FragCoord.xy - viewRect.xy) / viewRect.zw;
  PieceGeom g = pieceGeom(piece);
  if (shadowQuads == 1) {
    float s = pieceShadow(g, uv, vec2(uv.x * aspect, uv.y));
    if (!(s > 0.0)) discard;
    glowFrontOut.a = s;
    return;
  }
  vec4 c;
  vec3 glow;
  bool inFront;
  if (!debrisPiece(piece, g, uv, c, glow, inFront)) discard;
  if (any(isnan(c)) || any(isinf(c)) || any(isnan(glow)) || any(isinf(glow))) discard;
  if (inFront) {
    frontOut = c;
    glowFrontOut.rgb = glow;
  } else {
    backOut = c;
    glowBackOut.rgb = glow;
  }
}
