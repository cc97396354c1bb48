#version 410 core
// Main vertex program: the full-screen quad's own vertices, or, while fxTileGrid is set, one quad
// (vertices 4 x quad + corner) per run of fxTileRun tiles in a row, spanning from the run's first
// to its last tile that the tile mask marks in a channel that fxTileChannels selects (a run
// without marks falls outside the clip volume). The tile mask's texel at a run's first tile
// holds, per channel, the run's first and last marked tile in its low 8 bits (the tile runs
// pass), so a vertex reads one texel. An overlay pass drawn this way is rasterised only near its
// overlays, with few vertices: on a software rasteriser each vertex costs about as much as a few
// hundred pixels.
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
uniform vec2 maxUV;
uniform vec2 fxTileGrid;   // tiles across and up; 0: the quad's vertices
uniform vec2 fxTileScale;  // one tile as a share of the target's width and height
uniform float fxTileRun;   // tiles per run
uniform vec4 fxTileChannels;  // the mask channels that mark a tile (1 each)
uniform sampler2D fxTileMask;
out vec2 i_uv;

const vec2 kCorners[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main() {
  if (fxTileGrid.x < 0.5) {
    gl_Position = vPosition;
    i_uv = vUV * maxUV;
    return;
  }
  int across = int(fxTileGrid.x);
  int run = max(int(fxTileRun), 1);
  int runsPerRow = (across + run - 1) / run;
  int quad = gl_VertexID / 4;
  int row = quad / runsPerRow;
  int x0 = (quad - row * runsPerRow) * run;
  // Per channel first x 16 + last below the mark's bit, or 240 when the channel marks none of
  // the run's tiles.
  vec4 code = floor(texelFetch(fxTileMask, ivec2(x0, row), 0) * 65535.0 + 0.5);
  code -= step(32768.0, code) * 32768.0;
  vec4 firsts = floor(code / 16.0), lasts = code - firsts * 16.0;
  vec4 chosen = vec4(greaterThan(fxTileChannels, vec4(0.5))) * vec4(lessThanEqual(firsts, lasts));
  vec4 f = mix(vec4(16.0), firsts, chosen), l = mix(vec4(-1.0), lasts, chosen);
  int first = int(min(min(f.x, f.y), min(f.z, f.w)));
  int last = int(max(max(l.x, l.y), max(l.z, l.w)));
  if (last < 0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    i_uv = vec2(0.0);
    return;
  }
  vec2 c = kCorners[gl_VertexID - quad * 4];
  vec2 p = min(vec2(mix(float(x0 + first), float(x0 + last + 1), c.x), float(row) + c.y) * fxTileScale, vec2(1.0));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
  i_uv = p * maxUV;
}
