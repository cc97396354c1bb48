// Debris atlas: 12 x 8 tiles of 32 x 32, tile i holds piece i's picture. A piece born this frame
// freezes a square of the effect output, 2 x its size high and centred on its spawn point, into
// its tile; every other tile is carried over.
out vec4 fragColor;
uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform float aspect;

const vec2 kTiles = vec2(12.0, 8.0);
const int kTileSize = 32;

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  ivec2 tile = texel / kTileSize;
  ivec2 piece = ivec2(tile.y * int(kTiles.x) + tile.x, 0);
  vec4 S2 = texelFetch(s2Tex, piece, 0);
  if (S2.z < 0.5) {
    fragColor = texelFetch(prevAtlas, texel, 0);
    return;
  }
  vec2 uv = gl_FragCoord.xy / (kTiles * float(kTileSize));
  vec2 loc = fract(uv * kTiles) * 2.0 - 1.0;
  fragColor = fxSample(fxTex, texelFetch(s0Tex, piece, 0).xy + loc * S2.x * vec2(1.0 / aspect, 1.0));
}
