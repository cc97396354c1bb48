#version 410 core
// The network's input tensor: the frame stretched to the input size (bilinear, from four texels
// read directly, so the host's filter settings do not matter), the straight colour in 0..1 with
// the top row first, channel 3 zero. NaN and infinite colours read as black.
layout(location = 0) out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform int outW;
uniform int outH;

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec2 uv = vec2((float(p.x) + 0.5) / float(outW), 1.0 - (float(p.y) + 0.5) / float(outH));
  ivec2 size = textureSize(inputTexture, 0);
  ivec2 last = max(ivec2(maxUV * vec2(size) + 0.5) - 1, ivec2(0));
  vec2 t = uv * maxUV * vec2(size) - 0.5;
  ivec2 a = ivec2(floor(t));
  vec2 f = t - vec2(a);
  ivec2 b = clamp(a + 1, ivec2(0), last);
  a = clamp(a, ivec2(0), last);
  vec4 c = mix(mix(texelFetch(inputTexture, a, 0), texelFetch(inputTexture, ivec2(b.x, a.y), 0), f.x),
               mix(texelFetch(inputTexture, ivec2(a.x, b.y), 0), texelFetch(inputTexture, b, 0), f.x), f.y);
  vec3 rgb = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
  bvec3 bad = bvec3(uvec3(isnan(rgb)) | uvec3(isinf(rgb)));
  fragColor = vec4(mix(clamp(rgb, 0.0, 1.0), vec3(0.0), bad), 0.0);
}
