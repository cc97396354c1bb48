// Debris composite, last pass over the piece quads: the effect output with the layers under each
// quad's pixels into the host framebuffer. Overlapping quads write the same value again.
out vec4 fragColor;
uniform sampler2D fxTex;
uniform sampler2D frontLayer, backLayer, glowFrontLayer, glowBackLayer;
uniform vec4 viewRect;  // host viewport x, y, width, height

void main() {
  vec2 local = gl_FragCoord.xy - viewRect.xy;
  ivec2 texel = ivec2(local);
  vec4 glowFront = texelFetch(glowFrontLayer, texel, 0);
  fragColor = debrisOutput(texture(fxTex, local / viewRect.zw), texelFetch(frontLayer, texel, 0),
                           texelFetch(backLayer, texel, 0), glowFront.rgb, texelFetch(glowBackLayer, texel, 0).rgb,
                           glowFront.a);
}
