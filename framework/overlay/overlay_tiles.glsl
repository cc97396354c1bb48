// The overlay groups that may have ink under this pixel while an overlay pass is drawn: x, y
// and z the effect's three overlay groups (its fxOverlayParts), w the screen-anchored logo. An
// effect skips a group only where its flag is 0. A tile is drawn because the tile mask marks one
// of its groups there, and every group's ink is 0 away from its marks (the layer's too: it is
// cleared before it is drawn), so every flag is 1 rather than the tile's own marks, read per
// pixel at a cost on a software rasteriser that takes the branches anyway. x is the group that
// moves with the subject; the overlay program built for the tiles of the screen-fixed groups
// (FX_TILE_FIXED 1, drawn before the one for the tiles of group x, which draws over it) has x
// constant 0, so the effect's code for that group is left out of it.
#ifndef FX_TILE_FIXED
#define FX_TILE_FIXED 0
#endif
// This pixel's place on the main target, 0..1.
vec2 fxTargetPos() { return i_uv / max(maxUV, vec2(1e-6)); }

vec4 fxTileParts() {
#if FX_PASS == 2 && FX_TILE_FIXED == 1
  return vec4(0.0, 1.0, 1.0, 1.0);
#else
  return vec4(1.0);
#endif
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
