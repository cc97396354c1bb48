#version 410 core
// Mean of one channel of a field over each 4 x 4-texel cell, one cell per vertex, captured by
// transform feedback (rasterisation off). The blob finder reads these few floats back instead of
// the whole field. The texels are summed in rows, bottom to top, each left to right, as the CPU
// region finder sums them, so both give the same means.
uniform sampler2D field;
uniform int channel;
uniform int gridWidth;

out float cellMean;

void main() {
  ivec2 cell = ivec2(gl_VertexID % gridWidth, gl_VertexID / gridWidth) * 4;
  float sum = 0.0;
  for (int ty = 0; ty < 4; ++ty) {
    for (int tx = 0; tx < 4; ++tx) sum += texelFetch(field, cell + ivec2(tx, ty), 0)[channel];
  }
  cellMean = sum * 0.0625;
  gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
