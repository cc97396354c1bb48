#version 410 core
// Tile runs: from the tile program's marks (one texel per tile, 1 in each channel whose overlay
// group may have ink there), the texture the tiles are drawn with. Per channel, in 16 bits: the
// mark in the top bit (so the texel reads above 0.5 exactly where the mark is set), and in the
// low 8 bits the first and last tile of the texel's run of FX_TILE_RUN tiles that the channel
// marks, counted from the run's first tile, as first x 16 + last (240, first 15 after last 0,
// when it marks none). The main vertex program places a run's quad from the run's first texel
// instead of reading every tile of the run at each vertex (a software rasteriser works the
// vertices out on the host's thread).
out vec4 fragColor;
uniform sampler2D marks;

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  int across = textureSize(marks, 0).x;
  int x0 = p.x / FX_TILE_RUN * FX_TILE_RUN;
  vec4 first = vec4(15.0), last = vec4(-1.0);
  for (int i = 0; i < FX_TILE_RUN; ++i) {
    int x = min(x0 + i, across - 1);
    vec4 marked = vec4(greaterThan(texelFetch(marks, ivec2(x, p.y), 0), vec4(0.5))) * step(float(x0 + i), float(x));
    first = min(first, mix(vec4(15.0), vec4(float(i)), marked));
    last = max(last, mix(vec4(-1.0), vec4(float(i)), marked));
  }
  vec4 run = mix(vec4(240.0), first * 16.0 + last, vec4(greaterThanEqual(last, vec4(0.0))));
  vec4 own = vec4(greaterThan(texelFetch(marks, p, 0), vec4(0.5)));
  fragColor = (own * 32768.0 + run) / 65535.0;
}
