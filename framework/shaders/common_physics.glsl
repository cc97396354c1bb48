// Shared library, after "end common": the physics field in P space (aspect-corrected, one unit
// is the output height).

// Body velocity in P units per second.
vec2 bodyVelP(vec2 p) {
  vec2 v = bodyVel(p) * 1.6;
  return vec2(v.x * ASPECT(), v.y);
}

// Spring lag and overshoot in P units, scaled by the Inertia parameter.
vec2 inertiaP(vec2 p) {
  vec2 d = inertiaD(p);
  return vec2(d.x * ASPECT(), d.y) * Inertia;
}
