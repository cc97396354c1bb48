#version 410 core
// One triangle over the whole target, from the vertex index alone (no vertex attributes).
void main() { gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), 0.0, 1.0); }
