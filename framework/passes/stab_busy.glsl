#version 410 core
// Stabilisation tiles, first step: 1 for each block of 4 x 4 pixels of the stabilised input
// where the stabilisation may change the input, else 0. It gives a pixel back as it came when its
// alpha and the previous frame's are each 0 or 1 and the pixel has no colour where its alpha is
// 0: the alpha is kept where it stays and passes at once where it jumps by 1, and the colour is
// the premultiplied input's. The input is read as the stabilisation reads it (the texel under
// the pixel, within the texture), the previous frame's alpha four texels at a time.
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;

float changes(vec4 c) { return c.a == 1.0 || (c.a == 0.0 && c.rgb == vec3(0.0)) ? 0.0 : 1.0; }

void main() {
  ivec2 base = ivec2(gl_FragCoord.xy) * 4;
  ivec2 inputLast = textureSize(inputTexture, 0) - 1;
  float busy = 0.0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      busy = max(busy, changes(texelFetch(inputTexture, min(base + ivec2(x, y), inputLast), 0)));
  // Each gather takes the two by two texels around a corner shared by four of the block's
  // pixels; at the target's last column or row it takes the last two (any wrap mode alike).
  vec2 size = vec2(textureSize(prevTex, 0));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      vec2 corner = min(vec2(base + ivec2(2 * x + 1, 2 * y + 1)), max(size - 1.0, vec2(1.0)));
      vec4 a = textureGather(prevTex, corner / size, 3);
      vec4 off = vec4(notEqual(a, vec4(0.0))) * vec4(notEqual(a, vec4(1.0)));
      busy = max(busy, max(max(off.x, off.y), max(off.z, off.w)));
    }
  }
  fragColor = vec4(busy, 0.0, 0.0, 1.0);
}
