#version 410 core
// Stabilisation tiles, second step: the tile marks, 1 in x for each tile of FX_TILE_BLOCKS x
// FX_TILE_BLOCKS blocks of which one may change (the tile runs pass and the main vertex program
// then draw the stabilisation over the marked tiles alone).
out vec4 fragColor;
uniform sampler2D busy;

void main() {
  ivec2 base = ivec2(gl_FragCoord.xy) * FX_TILE_BLOCKS;
  ivec2 last = textureSize(busy, 0) - 1;
  float marked = 0.0;
  for (int y = 0; y < FX_TILE_BLOCKS; ++y)
    for (int x = 0; x < FX_TILE_BLOCKS; ++x)
      marked = max(marked, texelFetch(busy, min(base + ivec2(x, y), last), 0).r);
  fragColor = vec4(marked, 0.0, 0.0, 0.0);
}
