#version 410 core
// The cheapest effect pass: the input texel, unchanged.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
void main() { fragColor = texture(src, uv); }
