#version 410 core
// Debris programs, shared head: the piece hash, straight colour, the piece state textures and
// the final layering of the composite. Every texture they read is ours: read through the
// texelFetch-based sampling functions.
#include "sampling.glsl"

uniform sampler2D s0Tex;  // position x, y (uv), velocity x, y (uv/s)
uniform sampler2D s1Tex;  // life, gravity, angle, spin
uniform sampler2D s2Tex;  // size, seed phase, spawned flag, life-span factor
uniform sampler2D s3Tex;  // depth z, depth velocity, tilt, tilt speed

const int kPieces = 96;

float h21(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

// Straight colour of a premultiplied colour, or `d` when it is (almost) transparent.
vec3 unpm(vec4 c, vec3 d) { return c.a > 1e-3 ? c.rgb / c.a : d; }

// Valid premultiplied output: alpha in [0, 1], colour within [0, alpha]; NaN or infinity gives
// transparent black.
vec4 validPM(vec4 o) {
  if (any(isnan(o)) || any(isinf(o))) return vec4(0.0);
  float a = clamp(o.a, 0.0, 1.0);
  return vec4(clamp(o.rgb, 0.0, a), a);
}

// The effect output f with the piece layers: front pieces and their glow over f, f over the
// back pieces, their glow and the floor shadow.
vec4 debrisOutput(vec4 f, vec4 front, vec4 back, vec3 glowFront, vec3 glowBack, float shadow) {
  vec4 gB = vec4(glowBack, clamp(max(glowBack.r, max(glowBack.g, glowBack.b)), 0.0, 1.0));
  vec4 gF = vec4(glowFront, clamp(max(glowFront.r, max(glowFront.g, glowFront.b)), 0.0, 1.0));
  vec4 behind = back + gB * (1.0 - back.a);
  behind = behind + vec4(0.0, 0.0, 0.0, shadow) * (1.0 - behind.a);
  vec4 res = f + behind * (1.0 - f.a);
  vec4 infront = front + gF * (1.0 - front.a);
  return validPM(infront + res * (1.0 - infront.a));
}
