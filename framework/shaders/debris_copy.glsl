// Debris composite, first pass: the effect output into the host viewport as valid premultiplied
// colour. The piece quads drawn afterwards overwrite the pixels the pieces reach.
out vec4 fragColor;
uniform sampler2D fxTex;
uniform vec4 viewRect;  // host viewport x, y, width, height

void main() { fragColor = validPM(texture(fxTex, (gl_FragCoord.xy - viewRect.xy) / viewRect.zw)); }
