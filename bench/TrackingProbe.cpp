// TrackingProbe: the effect in-process, frame by frame, with the first track read from BlobFX.
#include "TrackingProbe.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "Kest_PinpointBox.h"

namespace trackingprobe {

namespace {

// The shader draws the call-outs of the first track while its alpha exceeds this.
constexpr float kDrawnAlpha = 0.05f;

void Apply(Kest_PinpointBox& effect, const Setting& setting) {
  for (size_t i = 0; i < effect.GetNumParams(); ++i) {
    if (effect.GetParam(i)->GetName() != setting.name) continue;
    if (effect.SetFloatParameter(i, setting.value) != ffgl::FF_SUCCESS) {
      throw std::invalid_argument("parameter '" + setting.name + "' takes text, not a number");
    }
    return;
  }
  throw std::invalid_argument("unknown parameter '" + setting.name + "'");
}

// Region centres of the call-out shader: the head at (0.5, 0.9) of the box, the middle at
// (0.62, 0.56).
FrameRecord Record(const fx::BlobFX& effect, const FrameBox& subject, int width, int height) {
  FrameRecord record;
  const auto& tracks = effect.Tracks();
  if (tracks.empty() || tracks[0].alpha <= kDrawnAlpha) return record;
  const float* box = tracks[0].box;
  record.drawn = true;
  record.headX = box[0] + 0.5f * (box[2] - box[0]);
  record.headY = box[1] + 0.9f * (box[3] - box[1]);
  record.middleX = box[0] + 0.62f * (box[2] - box[0]);
  record.middleY = box[1] + 0.56f * (box[3] - box[1]);
  if (subject.Empty()) return record;
  record.headOnSubject = subject.Contains(record.headX, record.headY);
  record.middleOnSubject = subject.Contains(record.middleX, record.middleY);
  const float dx = (record.headX - 0.5f * (subject.x0 + subject.x1)) * float(width);
  const float dy = (record.headY - subject.y1) * float(height);
  record.headDistancePx = std::sqrt(dx * dx + dy * dy);
  return record;
}

// The mask field's coverage (its red channel), top row first.
void KeepMask(const fx::FXBase& effect, Snapshot& snapshot) {
  const int w = effect.FieldWidth(), h = effect.FieldHeight();
  std::vector<float> red(std::size_t(w) * h);
  glBindTexture(GL_TEXTURE_2D, effect.MaskFieldTexture());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, red.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  snapshot.maskWidth = w;
  snapshot.maskHeight = h;
  snapshot.mask.resize(red.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      snapshot.mask[std::size_t(y) * w + x] =
          uint8_t(std::lround(255.0f * std::clamp(red[std::size_t(h - 1 - y) * w + x], 0.0f, 1.0f)));
}

// A walker clip's name, size and timing; its frames and subject are the caller's.
Clip WalkerClip(const char* camera, int width, int height, int frames, double fps, SyntheticClip::Pace pace) {
  Clip clip;
  clip.name =
      std::string(camera) + " walker, " + (pace == SyntheticClip::Pace::kFast ? "fast" : "natural") + " pace";
  clip.width = width;
  clip.height = height;
  clip.frames = frames;
  clip.fps = fps;
  return clip;
}

}  // namespace

Result Measure(const Clip& clip, const std::vector<Setting>& settings, Snapshot* snapshot) {
  Kest_PinpointBox effect;
  for (const Setting& setting : settings) Apply(effect, setting);
  const ffgl::FFGLViewportStruct viewport{0, 0, uint32_t(clip.width), uint32_t(clip.height)};
  if (effect.InitGL(viewport) != ffgl::FF_SUCCESS) throw std::runtime_error("the effect's GL set-up failed");
  InputTexture input(clip.width, clip.height, false);
  HostFramebuffer host(clip.width, clip.height);

  Result result;
  double distanceSum = 0.0;
  int distanceCount = 0;
  for (int i = 0; i < clip.frames; ++i) {
    input.Upload(clip.frame(i));
    ffgl::FFGLTextureStruct texture = input.Description();
    ffgl::FFGLTextureStruct* list[1] = {&texture};
    ffgl::ProcessOpenGLStruct frame{1, list, host.Name()};
    effect.SetHostTime(i / clip.fps);
    host.BindAndClear();
    if (effect.ProcessOpenGL(&frame) != ffgl::FF_SUCCESS) {
      effect.DeInitGL();
      throw std::runtime_error("frame " + std::to_string(i + 1) + " failed");
    }
    // Every frame finished before the next, as on a GPU that keeps up: each readback is
    // collected on the next frame, so the figures repeat from run to run.
    glFinish();
    if (snapshot && snapshot->frame == i) {
      snapshot->output = host.ReadTopDown();
      KeepMask(effect, *snapshot);
    }
    const FrameBox subject = clip.subject(i);
    const FrameRecord record = Record(effect, subject, clip.width, clip.height);
    if (!subject.Empty()) {
      ++result.subjectFrames;
      result.headOn += record.headOnSubject;
      result.middleOn += record.middleOnSubject;
      if (record.headOnSubject && result.firstHeadOn < 0) result.firstHeadOn = i;
      if (record.drawn) {
        distanceSum += record.headDistancePx;
        ++distanceCount;
      }
    }
    result.frames.push_back(record);
  }
  effect.DeInitGL();
  result.meanHeadDistancePx = distanceCount ? distanceSum / distanceCount : 0.0;
  return result;
}

Clip SyntheticWalker(int width, int height, int frames, double fps, SyntheticClip::Pace pace, bool keyed) {
  Clip clip = WalkerClip("synthetic", width, height, frames, fps, pace);
  clip.frame = [=](int index) { return SyntheticClip::Frame(index, width, height, keyed, pace); };
  clip.subject = [=](int index) {
    const SyntheticClip::Box box = SyntheticClip::FigureBox(index, width, height, pace);
    if (box.x0 >= box.x1) return FrameBox{};
    return FrameBox{float(box.x0) / width, 1.0f - float(box.y1) / height, float(box.x1) / width,
                    1.0f - float(box.y0) / height};
  };
  return clip;
}

namespace {

// The handheld view of frame `index`: the picture of the scene is `wide` x `tall`, the view's
// top-left corner at (x, y) in it, and the light's gain in 1/256.
struct HandheldView {
  int wide, tall, x, y, gain;
};

constexpr int kFlashPeriod = 25;  // frames between flashes
constexpr int kFlashFrames = 3;   // frames a flash lasts
constexpr int kFlashGain = 480;   // the picture's brightness during a flash, in 1/256

HandheldView ViewAt(int index, int width, int height, double fps) {
  HandheldView v;
  v.wide = width * 7 / 5;
  v.tall = height * 6 / 5;
  const double t = index / fps;
  const double pan = 0.5 + 0.5 * std::sin(2.0 * 3.14159265358979 * t / 8.0);
  // Shake: a hash of the frame index, up to 2 % of the height either way.
  const uint32_t h = uint32_t(index) * 2654435761u;
  const int shake = std::max(1, height / 50);
  v.x = int(std::lround(pan * (v.wide - width))) + int(h % uint32_t(2 * shake + 1)) - shake;
  v.y = (v.tall - height) / 2 + int((h >> 12) % uint32_t(2 * shake + 1)) - shake;
  v.x = std::min(std::max(v.x, 0), v.wide - width);
  v.y = std::min(std::max(v.y, 0), v.tall - height);
  v.gain = index % kFlashPeriod < kFlashFrames ? kFlashGain : 256;
  return v;
}

}  // namespace

Clip HandheldWalker(int width, int height, int frames, double fps, SyntheticClip::Pace pace, bool keyed) {
  Clip clip = WalkerClip("handheld", width, height, frames, fps, pace);
  clip.frame = [=](int index) {
    const HandheldView v = ViewAt(index, width, height, fps);
    const std::vector<uint8_t> scene = SyntheticClip::Frame(index, v.wide, v.tall, keyed, pace);
    std::vector<uint8_t> out(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* s = &scene[(size_t(y + v.y) * v.wide + x + v.x) * 4];
        uint8_t* d = &out[(size_t(y) * width + x) * 4];
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(std::min(int(s[3]), s[c] * v.gain / 256));
        d[3] = s[3];
      }
    return out;
  };
  clip.subject = [=](int index) {
    const HandheldView v = ViewAt(index, width, height, fps);
    const SyntheticClip::Box box = SyntheticClip::FigureBox(index, v.wide, v.tall, pace);
    const int x0 = std::max(box.x0 - v.x, 0), x1 = std::min(box.x1 - v.x, width);
    const int y0 = std::max(box.y0 - v.y, 0), y1 = std::min(box.y1 - v.y, height);
    // In view when at least half of the figure's width is.
    if (box.x0 >= box.x1 || 2 * (x1 - x0) < box.x1 - box.x0 || y0 >= y1) return FrameBox{};
    return FrameBox{float(x0) / width, 1.0f - float(y1) / height, float(x1) / width,
                    1.0f - float(y0) / height};
  };
  return clip;
}

}  // namespace trackingprobe
