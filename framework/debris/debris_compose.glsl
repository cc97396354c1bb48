// Debris composite, last pass over the piece quads: the effect output with the layers under each
// quad's pixels into the host framebuffer. Overlapping quads write the same value again; where
// the layers are empty the copy pass already wrote the same value, so the pixel is left alone.
out vec4 fragColor;
uniform sampler2D fxTex;
uniform sampler2D frontLayer, backLayer, glowFrontLayer, glowBackLayer;
uniform vec4 viewRect;  // host viewport x, y, width, height

void main() {
  vec2 local = gl_FragCoord.xy - viewRect.xy;
  ivec2 texel = ivec2(local);
  vec4 front = texelFetch(frontLayer, texel, 0);
  vec4 back = texelFetch(backLayer, texel, 0);
  vec4 glowFront = texelFetch(glowFrontLayer, texel, 0);
  vec4 glowBack = texelFetch(glowBackLayer, texel, 0);
  if (front == vec4(0.0) && back == vec4(0.0) && glowFront == vec4(0.0) && glowBack == vec4(0.0)) discard;
  fragColor = debrisOutput(fxSample(fxTex, local / viewRect.zw), front, back, glowFront.rgb, glowBack.rgb, glowFront.a);
}
