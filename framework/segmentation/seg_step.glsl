#version 410 core
// One step of the person segmentation network (ModelTable.h), one fragment per output texel:
// four channels (a slice) of one pixel. Tensors hold pixel (x, y) of slice s at texel
// (x + s * width, y), the top row first; weights are packed as WeightPacking.h says, the step's
// own in the uniform block (read there, not from a texture: on a software rasteriser a texel
// fetch costs several times a uniform read), its bias in segBias. The step's kind, activation,
// gate, residual, kernel size and input slices are constants of the program:
//   SEG_KIND 0 convolution, 1 depthwise, 2 transposed convolution, 3 mean, 4 resize, 5 multiply-add
//   SEG_ACT 0 none, 1 ReLU, 2 ReLU6, 3 hard swish, 4 sigmoid
//   SEG_GATE 0 none, 1 one value per channel (1 x 1 x C), 2 one per element (the input's shape)
//   SEG_RESIDUAL 0 or 1; SEG_KY, SEG_KX the kernel; SEG_IN_SLICES the input's slices
//   SEG_WEIGHT_TEXELS the block's size, SEG_BIAS_SLICES segBias's
layout(location = 0) out vec4 fragColor;
uniform sampler2D inputTensor;
uniform sampler2D gateTensor;
uniform sampler2D residualTensor;
#if SEG_KIND <= 2
layout(std140) uniform SegWeights {
  vec4 segW[SEG_WEIGHT_TEXELS];
};
uniform vec4 segBias[SEG_BIAS_SLICES];
#endif
uniform int inW;
uniform int inH;
uniform int outW;
uniform int outH;
uniform int strideX;
uniform int strideY;
uniform int padX;
uniform int padY;
uniform int halfPixel;

vec4 segRead(int x, int y, int s) {
  vec4 v = texelFetch(inputTensor, ivec2(x + s * inW, y), 0);
#if SEG_GATE == 1
  v *= texelFetch(gateTensor, ivec2(s, 0), 0);
#elif SEG_GATE == 2
  v *= texelFetch(gateTensor, ivec2(x + s * inW, y), 0);
#endif
  return v;
}

#if SEG_KIND <= 2
// The four output channels of the output slice from one input texel: texel k of the group holds
// the weights of output channel k.
vec4 segDot(vec4 v, int w) { return vec4(dot(v, segW[w]), dot(v, segW[w + 1]), dot(v, segW[w + 2]), dot(v, segW[w + 3])); }
#endif

vec4 segActivate(vec4 v) {
#if SEG_ACT == 1
  return max(v, 0.0);
#elif SEG_ACT == 2
  return clamp(v, 0.0, 6.0);
#elif SEG_ACT == 3
  return v * clamp(v + 3.0, 0.0, 6.0) / 6.0;
#elif SEG_ACT == 4
  return 1.0 / (1.0 + exp(-v));
#else
  return v;
#endif
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  int s = p.x / outW;
  int ox = p.x - s * outW;
  int oy = p.y;
  vec4 sum = vec4(0.0);
#if SEG_KIND == 0 || SEG_KIND == 1
  // The kernel window's taps inside the input: every input slice for a convolution, its own
  // slice for a depthwise one.
  sum = segBias[s];
  for (int ky = 0; ky < SEG_KY; ++ky) {
    int y = oy * strideY - padY + ky;
    if (y < 0 || y >= inH) continue;
    for (int kx = 0; kx < SEG_KX; ++kx) {
      int x = ox * strideX - padX + kx;
      if (x < 0 || x >= inW) continue;
#if SEG_KIND == 0
      int w = ((s * SEG_KY + ky) * SEG_KX + kx) * SEG_IN_SLICES * 4;
      for (int si = 0; si < SEG_IN_SLICES; ++si) sum += segDot(segRead(x, y, si), w + si * 4);
#else
      sum += segRead(x, y, s) * segW[(s * SEG_KY + ky) * SEG_KX + kx];
#endif
    }
  }
#elif SEG_KIND == 2
  // Input texel (y, x) reaches output y * stride - pad + ky: gather the taps that land here, the
  // first at ky = (oy + pad) mod stride, then every stride.
  sum = segBias[s];
  for (int ky = (oy + padY) % strideY; ky < SEG_KY; ky += strideY) {
    int ty = oy + padY - ky;
    if (ty < 0 || ty / strideY >= inH) continue;
    for (int kx = (ox + padX) % strideX; kx < SEG_KX; kx += strideX) {
      int tx = ox + padX - kx;
      if (tx < 0 || tx / strideX >= inW) continue;
      int w = ((s * SEG_KY + ky) * SEG_KX + kx) * SEG_IN_SLICES * 4;
      for (int si = 0; si < SEG_IN_SLICES; ++si) sum += segDot(segRead(tx / strideX, ty / strideY, si), w + si * 4);
    }
  }
#elif SEG_KIND == 3
  for (int y = 0; y < inH; ++y) {
    vec4 row = vec4(0.0);
    for (int x = 0; x < inW; ++x) row += segRead(x, y, s);
    sum += row;
  }
  sum /= float(inW * inH);
#elif SEG_KIND == 4
  // Bilinear, from the output texel's centre (half-pixel centres) or its corner; edges clamped.
  float centre = halfPixel == 1 ? 0.5 : 0.0;
  vec2 src = max((vec2(ox, oy) + centre) * vec2(inW, inH) / vec2(outW, outH) - centre, 0.0);
  ivec2 a = min(ivec2(src), ivec2(inW, inH) - 1);
  ivec2 b = min(a + 1, ivec2(inW, inH) - 1);
  vec2 f = src - vec2(ivec2(src));
  vec4 top = mix(segRead(a.x, a.y, s), segRead(b.x, a.y, s), f.x);
  vec4 bottom = mix(segRead(a.x, b.y, s), segRead(b.x, b.y, s), f.x);
  sum = mix(top, bottom, f.y);
#elif SEG_KIND == 5
  sum = segRead(ox, oy, s);
#if SEG_RESIDUAL == 1
  sum += texelFetch(residualTensor, p, 0);
#endif
#endif
  vec4 v = segActivate(sum);
#if SEG_RESIDUAL == 1 && SEG_KIND != 5
  v += texelFetch(residualTensor, p, 0);
#endif
  fragColor = v;
}
