// TrackingProbe: the effect in-process, frame by frame, with the first track read from BlobFX.
#include "TrackingProbe.h"

#include <GL/glew.h>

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

}  // namespace

Result Measure(const Clip& clip, const std::vector<Setting>& settings) {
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

Clip SyntheticWalker(int width, int height, int frames, double fps, SyntheticClip::Pace pace) {
  Clip clip;
  clip.name = std::string("synthetic walker, ") + (pace == SyntheticClip::Pace::kFast ? "fast" : "natural") +
              " pace";
  clip.width = width;
  clip.height = height;
  clip.frames = frames;
  clip.fps = fps;
  clip.frame = [=](int index) { return SyntheticClip::Frame(index, width, height, false, pace); };
  clip.subject = [=](int index) {
    const SyntheticClip::Box box = SyntheticClip::FigureBox(index, width, height, pace);
    if (box.x0 >= box.x1) return FrameBox{};
    return FrameBox{float(box.x0) / width, 1.0f - float(box.y1) / height, float(box.x1) / width,
                    1.0f - float(box.y0) / height};
  };
  return clip;
}

}  // namespace trackingprobe
