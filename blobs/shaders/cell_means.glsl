#version 410 core
// Mean of one channel of a field over each 4 x 4-texel cell, one cell per texel of the target
// (the read-back's transform-feedback pass then captures them). The texels are summed in rows,
// bottom to top, each left to right, as the CPU region finder sums them, so both give the same
// means.
uniform sampler2D field;
uniform int channel;

out vec4 cellMean;

void main() {
  ivec2 cell = ivec2(gl_FragCoord.xy) * 4;
  float sum = 0.0;
  for (int ty = 0; ty < 4; ++ty) {
    for (int tx = 0; tx < 4; ++tx) sum += texelFetch(field, cell + ivec2(tx, ty), 0)[channel];
  }
  cellMean = vec4(sum * 0.0625);
}
