#version 410 core
// Echo copy: the visible part of the input stretched over a history slot.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;

void main() { fragColor = texture(inputTexture, uv * maxUV); }
