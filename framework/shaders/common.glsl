// QorFX common
// Shared library of every framework program: coordinate helpers and the framework uniforms.
uniform vec2 maxUV;
uniform float beatClock;

// The premultiplied input at uv p (0..1 over the visible picture).
vec4 srcPM(vec2 p) { return texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV); }
