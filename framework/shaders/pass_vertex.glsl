#version 410 core
// Vertex program of every framework pass: clip-space position through, 0..1 coordinates out.
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
void main() {
  gl_Position = vPosition;
  uv = vUV;
}
