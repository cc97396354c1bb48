#version 410 core
// Stretches the reduced-scale main target over the host viewport.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
#include "sampling.glsl"
void main() { fragColor = fxSample(src, uv); }
