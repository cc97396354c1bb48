#version 410 core
// The person mask's motion (MaskMotion.h). SEG_MOTION_PASS 0: per mask row, the means of the mask
// m and of m x (x, y) across it, x and y in 0..1 over the mask with y down (a 1 x H target).
// SEG_MOTION_PASS 1: texel 0 the centroid and mass of the mask from those rows, texel 1 its
// velocity per frame against the centroid of the previous mask (texel 0 of previousTex), half of
// it the velocity before (texel 1).
layout(location = 0) out vec4 fragColor;

#if SEG_MOTION_PASS == 0
uniform sampler2D maskTex;
uniform int maskWidth;

void main() {
  int y = int(gl_FragCoord.y);
  float v = (float(y) + 0.5) / float(textureSize(maskTex, 0).y);
  vec3 sum = vec3(0.0);
  for (int x = 0; x < maskWidth; ++x) {
    float m = texelFetch(maskTex, ivec2(x, y), 0).r;
    sum += m * vec3(1.0, (float(x) + 0.5) / float(maskWidth), v);
  }
  fragColor = vec4(sum / float(maskWidth), 0.0);
}
#else
uniform sampler2D rowsTex;
uniform sampler2D previousTex;
uniform int hasPrevious;
uniform float framesBetween;
uniform float mostSpeed;

// Below this share of the picture a mask has no centroid worth following.
const float kLeastMass = 0.002;
// The share of the previous velocity kept: the centroid of a walking figure wobbles with his
// limbs from one mask to the next.
const float kVelocityKept = 0.5;

void main() {
  int rows = textureSize(rowsTex, 0).y;
  vec3 sum = vec3(0.0);
  for (int y = 0; y < rows; ++y) sum += texelFetch(rowsTex, ivec2(0, y), 0).rgb;
  float mass = sum.x / float(rows);
  vec2 centre = sum.x > 0.0 ? sum.yz / sum.x : vec2(0.5);
  if (int(gl_FragCoord.x) == 0) {
    fragColor = vec4(centre, mass, 0.0);
    return;
  }
  vec4 before = texelFetch(previousTex, ivec2(0, 0), 0);
  bool follow = hasPrevious == 1 && min(mass, before.z) >= kLeastMass && mass <= 1.5 * before.z &&
                before.z <= 1.5 * mass;
  vec2 velocity = vec2(0.0);
  if (follow) velocity = mix((centre - before.xy) / framesBetween, texelFetch(previousTex, ivec2(1, 0), 0).xy, kVelocityKept);
  float speed = length(velocity);
  if (speed > mostSpeed) velocity *= mostSpeed / speed;
  fragColor = vec4(velocity, 0.0, 0.0);
}
#endif
