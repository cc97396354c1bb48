#version 410 core
// Input stabilisation: the input's alpha low-passed over time; the colour of nearly transparent
// pixels comes from the previous frame. Premultiplied in and out.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main() {
  vec4 c = texture(inputTexture, uv);
  // The previous frame's target has this one's size and the pixel lies on its texel's centre: a
  // filtered read returns that texel, and on a software rasteriser it costs less than texelFetch
  // of 8-bit texels. Its unit's sampler binding is reset for the frame.
  vec4 p = texture(prevTex, uv);
  float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
  float alpha = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
  // One division for the three cases: every side of a choice is paid per pixel.
  vec4 straight = c.a > 0.02 ? c : (p.a > 1e-3 ? p : vec4(0.0, 0.0, 0.0, 1.0));
  fragColor = vec4(straight.rgb / straight.a * alpha, alpha);
}
