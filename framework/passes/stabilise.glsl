#version 410 core
// Input stabilisation: the input's alpha low-passed over time; the colour of nearly transparent
// pixels comes from the previous frame. Premultiplied in and out.
#if !FX_STAB_TEXELS
in vec2 uv;
#endif
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main() {
  // The previous frame's target has this one's size, and with FX_STAB_TEXELS 1 so has the input:
  // the texel under the pixel is read whole (what a filtered read at its centre gives, at about
  // twice the cost on llvmpipe). Otherwise the input is resampled to this size.
  ivec2 texel = ivec2(gl_FragCoord.xy);
#if FX_STAB_TEXELS
  // Within the texture whatever size the host's record gave it.
  vec4 c = texelFetch(inputTexture, min(texel, textureSize(inputTexture, 0) - 1), 0);
#else
  vec4 c = texture(inputTexture, uv);
#endif
  vec4 p = texelFetch(prevTex, texel, 0);
  float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
  float alpha = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
  // One division for the three cases: every side of a choice is paid per pixel.
  vec4 straight = c.a > 0.02 ? c : (p.a > 1e-3 ? p : vec4(0.0, 0.0, 0.0, 1.0));
  fragColor = vec4(straight.rgb / straight.a * alpha, alpha);
}
