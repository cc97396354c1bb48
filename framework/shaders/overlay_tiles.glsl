// The overlay tile under this pixel while an overlay pass is drawn as tiles: x, y and z flag the
// effect's three overlay groups that may have ink in the tile (its fxOverlayParts at the tile),
// w the screen-anchored logo. Every flag is set when the pass is not drawn as tiles, so an
// effect skips a group only where its tile says the group has no ink there.
uniform sampler2D fxTileMask;
uniform vec2 fxTileGrid;   // tiles across and up; 0 while the quad is drawn whole
uniform vec2 fxTileScale;  // one tile as a share of the target's width and height

vec4 fxTileParts() {
#if FX_PASS == 2
  if (fxTileGrid.x > 0.5) {
    vec2 p = i_uv / max(maxUV, vec2(1e-6));
    ivec2 tile = clamp(ivec2(floor(p / fxTileScale)), ivec2(0), ivec2(fxTileGrid) - 1);
    return texelFetch(fxTileMask, tile, 0);
  }
#endif
  return vec4(1.0);
}
