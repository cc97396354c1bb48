#version 410 core
// Main vertex program: the full-screen quad's own vertices, or, while fxTileGrid is set, one quad
// per run of fxTileRun tiles in a row, spanning from the run's first to its last tile that
// fxTileMask marks in a channel that fxTileChannels selects (a run without marks falls outside
// the clip volume). An overlay pass drawn this way is rasterised only near its overlays, with few
// vertices: on a software rasteriser each vertex costs about as much as a few hundred pixels.
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
uniform vec2 maxUV;
uniform vec2 fxTileGrid;   // tiles across and up; 0: the quad's vertices
uniform vec2 fxTileScale;  // one tile as a share of the target's width and height
uniform float fxTileRun;   // tiles per run
uniform vec4 fxTileChannels;  // the mask channels that mark a tile (1 each)
uniform sampler2D fxTileMask;
out vec2 i_uv;

const vec2 kCorners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                 vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main() {
  if (fxTileGrid.x < 0.5) {
    gl_Position = vPosition;
    i_uv = vUV * maxUV;
    return;
  }
  int across = int(fxTileGrid.x);
  int run = max(int(fxTileRun), 1);
  int runsPerRow = (across + run - 1) / run;
  int quad = gl_VertexID / 6;
  int row = quad / runsPerRow;
  int x0 = (quad - row * runsPerRow) * run;
  int x1 = min(x0 + run, across);
  int first = -1, last = -1;
  for (int x = x0; x < x1; ++x) {
    if (any(greaterThan(texelFetch(fxTileMask, ivec2(x, row), 0) * fxTileChannels, vec4(0.5)))) {
      if (first < 0) first = x;
      last = x;
    }
  }
  if (first < 0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    i_uv = vec2(0.0);
    return;
  }
  vec2 c = kCorners[gl_VertexID - quad * 6];
  vec2 p = min(vec2(mix(float(first), float(last + 1), c.x), float(row) + c.y) * fxTileScale, vec2(1.0));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
  i_uv = p * maxUV;
}
