#version 410 core
// Background model, state (one texel): the share of subject texels this frame from the block
// sums, the time the picture has changed as a whole, the learning time and the phase of this
// frame. Output (share, cut time, learning time, phase).
out vec4 fragColor;
uniform sampler2D blockTex;
uniform sampler2D prevState;
uniform float dt;

#include "background_phase.glsl"
#include "sampling.glsl"

const float kLearnTime = 0.6;  // seconds of learning before subject is reported
const float kCutHold = 0.4;    // seconds of whole-picture change before the background is relearned

void main() {
  ivec2 size = textureSize(blockTex, 0);
  float sum = 0.0, count = 0.0;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      vec2 b = fxTexel(blockTex, ivec2(x, y), 0).rg;
      sum += b.x;
      count += b.y;
    }
  }
  float share = sum / max(count, 1.0);
  vec4 prev = fxTexel(prevState, ivec2(0), 0);
  int phase = bgPhase(prev);
  float cut = 0.0, learn = prev.b;
  int next;
  if (phase == kBgStart) {
    next = kBgFirstSample;
    learn = 0.0;
  } else if (phase == kBgFinish || phase == kBgRunning) {
    cut = share > kBgCutShare ? prev.g + dt : 0.0;
    next = kBgRunning;
    if (cut >= kCutHold) {
      next = kBgFirstSample;
      cut = 0.0;
      learn = 0.0;
    }
  } else {
    learn = prev.b + dt;
    float halfWay = kLearnTime * 0.5;
    if (learn >= kLearnTime)
      next = kBgFinish;
    else if (prev.b < halfWay && learn >= halfWay)
      next = kBgSecondSample;
    else
      next = kBgLearning;
  }
  fragColor = vec4(share, cut, learn, float(next));
}
