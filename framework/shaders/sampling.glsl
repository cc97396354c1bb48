// Reads of our own textures computed from the texels alone: linear filtering and clamping to the
// edge (the settings every target of ours has) done here with texelFetch, so a sampler object the
// host left bound on one of our units cannot change what a pass reads, and no sampler binding has
// to be read back and restored for them. The host's input texture is read with its own settings,
// on a unit whose sampler binding is taken care of. On a software rasteriser this costs the same
// as a filtered fetch.

// The texel at p, clamped to the edge of level `lod`.
vec4 fxTexel(sampler2D t, ivec2 p, int lod) {
  ivec2 last = textureSize(t, lod) - 1;
  return texelFetch(t, clamp(p, ivec2(0), last), lod);
}

// Bilinear sample of level `lod` at uv (0..1 over `size` texels of that level, counted from its
// first texel), clamped to the edge of those texels: a picture that fills only part of its
// texture is read as if it were the whole texture.
vec4 fxSampleLevelIn(sampler2D t, vec2 uv, int lod, ivec2 size) {
  vec2 q = uv * vec2(size) - 0.5;
  vec2 base = floor(q);
  vec2 f = q - base;
  ivec2 i0 = ivec2(base);
  ivec2 last = size - 1;
  ivec2 a = clamp(i0, ivec2(0), last);
  ivec2 b = clamp(i0 + 1, ivec2(0), last);
  vec4 s00 = texelFetch(t, a, lod);
  vec4 s10 = texelFetch(t, ivec2(b.x, a.y), lod);
  vec4 s01 = texelFetch(t, ivec2(a.x, b.y), lod);
  vec4 s11 = texelFetch(t, b, lod);
  return mix(mix(s00, s10, f.x), mix(s01, s11, f.x), f.y);
}

// Bilinear sample of level `lod` at uv (0..1 over the texture), clamped to the edge.
vec4 fxSampleLevel(sampler2D t, vec2 uv, int lod) { return fxSampleLevelIn(t, uv, lod, textureSize(t, lod)); }

vec4 fxSample(sampler2D t, vec2 uv) { return fxSampleLevel(t, uv, 0); }

// fxSample's channel r alone (fxSampleR), or b (fxSampleB), with one gather of the four texels
// instead of four reads. The gather is taken at the point between their centres, which picks them
// whatever the sampler's filter; the sample position is clamped so that they lie inside the
// texture (a second column or row outside it gets weight 0), so the wrap mode does not matter
// either. fxGatherAt gives that point for uv, and in f the second column's and row's weights.
vec2 fxGatherAt(sampler2D t, vec2 uv, out vec2 f) {
  vec2 size = vec2(textureSize(t, 0));
  vec2 q = clamp(uv * size - 0.5, vec2(0.0), size - 1.0);
  vec2 base = min(floor(q), max(size - 2.0, vec2(0.0)));
  f = q - base;
  return (base + 1.0) / size;
}

// x: (base.x, base.y + 1), y: (base.x + 1, base.y + 1), z: (base.x + 1, base.y), w: base.
float fxGatherMix(vec4 g, vec2 f) { return mix(mix(g.w, g.z, f.x), mix(g.x, g.y, f.x), f.y); }

float fxSampleR(sampler2D t, vec2 uv) {
  vec2 f;
  vec2 at = fxGatherAt(t, uv, f);
  return fxGatherMix(textureGather(t, at, 0), f);
}

float fxSampleB(sampler2D t, vec2 uv) {
  vec2 f;
  vec2 at = fxGatherAt(t, uv, f);
  return fxGatherMix(textureGather(t, at, 2), f);
}

// Trilinear sample at level `lod` of a mip chain whose level 0 is `size0` texels, each level
// after it half the one before (rounded down, at least 1), counted from the first texel of the
// texture's level.
vec4 fxSampleLod(sampler2D t, vec2 uv, float lod, ivec2 size0) {
  float top = floor(log2(float(max(size0.x, size0.y))));
  float l = clamp(lod, 0.0, top);
  int l0 = int(floor(l));
  int l1 = min(l0 + 1, int(top));
  return mix(fxSampleLevelIn(t, uv, l0, max(size0 >> l0, ivec2(1))),
             fxSampleLevelIn(t, uv, l1, max(size0 >> l1, ivec2(1))), l - float(l0));
}
