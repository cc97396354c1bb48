#version 410 core
// One cell mean per vertex, read from the cell means pass's target and captured by transform
// feedback (rasterisation off) into the buffer the blob finder maps: a vertex reads one texel, as
// vertices may be worked out on the host's thread (a software rasteriser does so).
uniform sampler2D means;
uniform int gridWidth;

out float cellMean;

void main() {
  cellMean = texelFetch(means, ivec2(gl_VertexID % gridWidth, gl_VertexID / gridWidth), 0).r;
  gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
