// The overlay tile under this pixel while an overlay pass is drawn as tiles: x, y and z flag the
// effect's three overlay groups that may have ink in the tile (its fxOverlayParts at the tile),
// w the screen-anchored logo (each 1 where the tile mask's channel reads above 0.5). Every flag is set when the pass is not drawn as tiles, so an
// effect skips a group only where its tile says the group has no ink there. x is the group that
// moves with the subject; the overlay program built for the tiles of the screen-fixed groups
// (FX_TILE_FIXED 1, drawn before the one for the tiles of group x, which draws over it) has x
// constant 0, so the effect's code for that group is left out of it.
#ifndef FX_TILE_FIXED
#define FX_TILE_FIXED 0
#endif
uniform sampler2D fxTileMask;
uniform vec2 fxTileGrid;   // tiles across and up; 0 while the quad is drawn whole
uniform vec2 fxTileScale;  // one tile as a share of the target's width and height

// This pixel's place on the main target, 0..1.
vec2 fxTargetPos() { return i_uv / max(maxUV, vec2(1e-6)); }

vec4 fxTileParts() {
  vec4 parts = vec4(1.0);
#if FX_PASS == 2
  if (fxTileGrid.x > 0.5) {
    ivec2 tile = clamp(ivec2(floor(fxTargetPos() / fxTileScale)), ivec2(0), ivec2(fxTileGrid) - 1);
    parts = step(vec4(0.5), texelFetch(fxTileMask, tile, 0));
  }
#if FX_TILE_FIXED == 1
  parts.x = 0.0;
#endif
#endif
  return parts;
}

// The overlay layer (a split effect's slowly changing overlays, drawn by its fxOverlayLayer into
// one channel at the target's size only when they change). fxLayerOn() is true in the overlay
// program built to read the layer (FX_LAYER 1); fxLayer() is then the layer's value at this
// pixel. Elsewhere the effect works the value out itself. The choice is made when the program is
// built: on a software rasteriser a branch not taken still costs.
#ifndef FX_LAYER
#define FX_LAYER 0
#endif
uniform sampler2D fxLayerTex;

bool fxLayerOn() { return FX_PASS == 2 && FX_LAYER == 1; }

float fxLayer() {
  ivec2 size = textureSize(fxLayerTex, 0);
  return texelFetch(fxLayerTex, clamp(ivec2(floor(fxTargetPos() * vec2(size))), ivec2(0), size - 1), 0).r;
}
