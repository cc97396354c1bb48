#version 410 core
// One triangle over the whole viewport, without vertex data: corners (0,0), (2,0), (0,2) in
// texture space, the visible part of the input running over 0..maxUV.
uniform vec2 maxUV;
out vec2 uv;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = corner * maxUV;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
