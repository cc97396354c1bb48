// Debris composite, per-pixel reference: every output pixel visits all 96 pieces in index order
// and layers them itself. The shipped composite splats the pieces as quads instead; this
// formulation is kept to check it against and to measure it.
out vec4 fragColor;
uniform vec4 viewRect;  // host viewport x, y, width, height

void main() {
  vec2 uv = (gl_FragCoord.xy - viewRect.xy) / viewRect.zw;
  vec2 P = vec2(uv.x * aspect, uv.y);
  vec4 front = vec4(0.0), back = vec4(0.0);
  vec3 glowFront = vec3(0.0), glowBack = vec3(0.0);
  float shadow = 0.0;
  for (int i = 0; i < kPieces; ++i) {
    PieceGeom g = pieceGeom(i);
    shadow = max(shadow, pieceShadow(g, uv, P));
    PieceShape s;
    if (!pieceCoverage(i, g, uv, s)) continue;
    vec4 c;
    vec3 glow;
    pieceColour(i, g, uv, s, c, glow);
    if (s.front) {
      glowFront += glow;
      front = c + front * (1.0 - c.a);
    } else {
      glowBack += glow;
      back = c + back * (1.0 - c.a);
    }
  }
  fragColor = debrisOutput(fxSample(fxTex, uv), front, back, glowFront, glowBack, shadow);
}
