#version 410 core
// Inertia pre-filter: the 9-tap golden-angle low-pass of the spring displacement, once per field
// texel, for very large outputs.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D physTex;
uniform float aspYX;

#include "sampling.glsl"
#include "inertia_lowpass.glsl"

void main() { fragColor = vec4(fxInertiaLowPass(physTex, uv, aspYX), 0.0, 1.0); }
