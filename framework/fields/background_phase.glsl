// Phases of the learned background, kept in the alpha of its 1 x 1 state texel: which step the
// model pass takes this frame. A cleared state (0) starts learning.
const int kBgStart = 0;          // nothing learned yet
const int kBgFirstSample = 1;    // learning: take the first sample
const int kBgLearning = 2;       // learning: keep the samples
const int kBgSecondSample = 3;   // learning: take the second sample (half way)
const int kBgFinish = 4;         // learning: the background is the median of the samples and this frame
const int kBgRunning = 5;        // subject reported against the learned background
// Above this share of subject texels the picture changed as a whole (a cut, a light change):
// nothing is reported, and after kBgCutHold seconds of it the background is learned anew.
const float kBgCutShare = 0.6;

int bgPhase(vec4 state) { return int(state.a + 0.5); }
// 1 when the mask may report subject this frame.
float bgReporting(vec4 state) { return bgPhase(state) == kBgRunning && state.r <= kBgCutShare ? 1.0 : 0.0; }
