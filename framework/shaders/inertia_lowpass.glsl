// The 9-tap golden-angle low-pass of the spring displacement (ba of a physics texture), radius
// 0.04 frame heights, the centre tap weighted twice; aspYX = output height / width.
vec2 fxInertiaLowPass(sampler2D phys, vec2 uv, float aspYX) {
  const float kGoldenAngle = 2.39996;
  const float kRadius = 0.04;
  vec2 sum = vec2(0.0);
  float weights = 0.0;
  for (int k = 0; k < 9; ++k) {
    float a = kGoldenAngle * float(k);
    float r = k == 0 ? 0.0 : kRadius * sqrt(float(k) / 8.0);
    float w = k == 0 ? 2.0 : 1.0;
    sum += fxSample(phys, clamp(uv + vec2(cos(a) * r * aspYX, sin(a) * r), 0.0, 1.0)).ba * w;
    weights += w;
  }
  return sum / weights;
}
