// Debris composite, zeroes the four layers under the piece quads before the splat, so the layers
// never need a full clear. Its own program: the software rasteriser would run the whole splat
// program for every pixel even behind a uniform early return.
layout(location = 0) out vec4 frontOut;
layout(location = 1) out vec4 backOut;
layout(location = 2) out vec4 glowFrontOut;
layout(location = 3) out vec4 glowBackOut;

void main() { frontOut = backOut = glowFrontOut = glowBackOut = vec4(0.0); }
