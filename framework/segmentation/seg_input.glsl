#version 410 core
// The network's input tensor: the frame stretched to the input size (bilinear, from four texels
// read directly, so the host's filter settings do not matter), the straight colour in 0..1 with
// the top row first, channel 3 zero. NaN and infinite colours read as black.
layout(location = 0) out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform int outW;
uniform int outH;

#include "sampling.glsl"

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec2 uv = vec2((float(p.x) + 0.5) / float(outW), 1.0 - (float(p.y) + 0.5) / float(outH));
  ivec2 visible = max(ivec2(maxUV * vec2(textureSize(inputTexture, 0)) + 0.5), ivec2(1));
  vec4 c = fxSampleLevelIn(inputTexture, uv, 0, visible);
  vec3 rgb = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
  bvec3 bad = bvec3(uvec3(isnan(rgb)) | uvec3(isinf(rgb)));
  fragColor = vec4(mix(clamp(rgb, 0.0, 1.0), vec3(0.0), bad), 0.0);
}
