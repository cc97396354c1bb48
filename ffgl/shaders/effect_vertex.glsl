#version 410 core
// Effect vertex program: clip-space position through, input texture coordinates out.
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
uniform vec2 maxUV;
out vec2 i_uv;
void main() {
  gl_Position = vPosition;
  i_uv = vUV * maxUV;
}
