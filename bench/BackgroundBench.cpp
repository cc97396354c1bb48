// Background benchmark: what the "Background" mask source costs and what it gives.
//   --- cost: wall-clock per frame up to glFinish at 1920 x 1080 (or the size given), frames of
//       the synthetic clip, of a framework effect that draws its input with "Person" scope and
//       the "Alpha (QorAlpha)" mask source against the same effect with the "Background" source
//       (the difference is the background model), and of a one-pass copy; the three run in turn
//       within every frame, medians and quartiles printed
//   --- footage (with --clip): the call-out effect over a real fixed-camera clip with "Motion"
//       and with "Background", each at the defaults and with the fixed-camera settings; how often
//       the first track's box centre and its head region lie on a person, and how often the box
//       centre lies where a person was half a second earlier. "A person" is a pixel that differs
//       from the clip's per-pixel temporal median, which a walking crowd leaves as the background.
// Figures only; nothing is checked.
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CopyPass.h"
#include "FXBase.h"
#include "GLContext.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "Kest_PinpointBox.h"
#include "Statistics.h"
#include "SyntheticClip.h"
#include "TimedInstance.h"

namespace benchsrc {
extern const char pass_body[];
}  // namespace benchsrc

namespace {

using Clock = std::chrono::steady_clock;

// The framework's passes around a copy, "Person" scope, with the given mask source.
class FieldEffect : public fx::FXBase {
 public:
  explicit FieldEffect(float maskSource) {
    SetupEffect(benchsrc::pass_body, false, 0, 0);
    GetParam("Mask_Source")->SetValue(maskSource);
  }
};

// One frame of `effect` into the host framebuffer, timed from the call to glFinish, in ms.
double TimedFrame(ffglqs::Plugin& effect, InputTexture& input, HostFramebuffer& host, double time) {
  host.BindAndClear();
  glFinish();
  ffgl::FFGLTextureStruct texture = input.Description();
  ffgl::FFGLTextureStruct* list[1] = {&texture};
  ffgl::ProcessOpenGLStruct frame{1, list, host.Name()};
  effect.SetHostTime(time);
  const auto start = Clock::now();
  effect.ProcessOpenGL(&frame);
  glFinish();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Mean(const std::vector<double>& v) {
  double sum = 0.0;
  for (double x : v) sum += x;
  return v.empty() ? 0.0 : sum / double(v.size());
}

void Cost(int width, int height, int frames) {
  constexpr int kWarmup = 45;  // past the 0.6 s of learning at 60 frames per second
  constexpr int kClipFrames = 24;
  std::printf("cost at %dx%d: %d timed frames after %d warm-up frames, each effect in turn per frame\n",
              width, height, frames, kWarmup);
  std::fflush(stdout);
  std::vector<std::vector<uint8_t>> clip;
  for (int f = 0; f < kClipFrames; ++f) clip.push_back(SyntheticClip::Frame(f, width, height, false));
  InputTexture input(width, height, false);
  HostFramebuffer host(width, height);
  const ffgl::FFGLViewportStruct viewport{0, 0, uint32_t(width), uint32_t(height)};
  const CopyPass copy;
  struct Source {
    const char* name;
    FieldEffect effect;
    std::vector<double> ms;
  } sources[] = {{"Alpha (QorAlpha)", FieldEffect(0.0f), {}},
                 {"Background", FieldEffect(2.0f), {}},
                 {"Person Model", FieldEffect(3.0f), {}}};
  constexpr int kTimed = 1 + int(std::size(sources));  // the copy, then each source
  for (Source& s : sources) s.effect.InitGL(viewport);
  std::vector<double> copyMs;
  for (int f = 0; f < kWarmup + frames; ++f) {
    input.Upload(clip[size_t(f) % clip.size()]);
    for (int k = 0; k < kTimed; ++k) {  // the order turns every frame
      const int which = (f + k) % kTimed;
      const double ms = which == 0 ? TimeCopy(copy, input, host, width, height).wallMs
                                   : TimedFrame(sources[which - 1].effect, input, host, f / 60.0);
      if (f >= kWarmup) (which == 0 ? copyMs : sources[which - 1].ms).push_back(ms);
    }
  }
  const Spread c = Summarise(copyMs);
  std::printf("  %-40s %8.2f ms/frame (median; quartiles %.2f-%.2f)\n", "one-pass copy", c.median, c.p25,
              c.p75);
  for (Source& s : sources) {
    s.effect.DeInitGL();
    const Spread spread = Summarise(s.ms);
    std::printf(
        "  fields, Person scope, %-18s %8.2f ms/frame (median; quartiles %.2f-%.2f; mean %.2f; worst %.2f "
        "= %.2f x median)\n",
        s.name, spread.median, spread.p25, spread.p75, Mean(s.ms),
        *std::max_element(s.ms.begin(), s.ms.end()),
        *std::max_element(s.ms.begin(), s.ms.end()) / spread.median);
  }
  const double alphaMean = Mean(sources[0].ms), alphaMedian = Summarise(sources[0].ms).median;
  for (const Source* s : {&sources[1], &sources[2]}) {
    const double mean = Mean(s->ms) - alphaMean, median = Summarise(s->ms).median - alphaMedian;
    std::printf(
        "  %s on top of the alpha mask: mean %+.2f ms = %+.2f one-pass copies (median %+.2f ms = %+.2f)\n",
        s->name, mean, mean / c.median, median, median / c.median);
  }
  // The network's shares alternate frame by frame: the median of each share's frames, and its
  // excess over the alpha mask in the same frames, show how evenly an inference is spread, apart
  // from the machine's noise that the single worst frame also holds.
  const Source& person = sources[2];
  std::vector<double> share[2], excess[2];
  for (size_t f = 0; f < person.ms.size(); ++f) {
    share[f % 2].push_back(person.ms[f]);
    excess[f % 2].push_back(person.ms[f] - sources[0].ms[f]);
  }
  const double overall = Summarise(person.ms).median;
  for (int k = 0; k < 2; ++k) {
    const double median = Summarise(share[k]).median;
    std::printf(
        "  Person Model, every other frame (%s): median %.2f ms = %.2f x its median, %+.2f ms over the "
        "alpha mask\n",
        k == 0 ? "even" : "odd", median, median / overall, Summarise(excess[k]).median);
  }
  std::fflush(stdout);
}

// Frames of a clip, top row first, RGBA8, decoded by ffmpeg at the given size.
struct Clip {
  int width = 0, height = 0;
  std::vector<std::vector<uint8_t>> frames;
};

Clip Decode(const std::string& path, int width, int height, int frames) {
  Clip clip{width, height, {}};
  const std::string command = "ffmpeg -v error -i '" + path + "' -vf scale=" + std::to_string(width) + ":" +
                              std::to_string(height) + " -frames:v " + std::to_string(frames) +
                              " -f rawvideo -pix_fmt rgba -";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return clip;
  std::vector<uint8_t> frame(size_t(width) * height * 4);
  while (fread(frame.data(), 1, frame.size(), pipe) == frame.size()) clip.frames.push_back(frame);
  pclose(pipe);
  return clip;
}

// Per frame, one byte per pixel: 1 where the pixel differs from the temporal median by more than
// 30 in some channel.
std::vector<std::vector<uint8_t>> People(const Clip& clip) {
  const size_t pixels = size_t(clip.width) * clip.height;
  std::vector<uint8_t> median(pixels * 4);
  std::vector<uint8_t> values(clip.frames.size());
  for (size_t i = 0; i < pixels * 4; ++i) {
    for (size_t f = 0; f < clip.frames.size(); ++f) values[f] = clip.frames[f][i];
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    median[i] = values[values.size() / 2];
  }
  std::vector<std::vector<uint8_t>> people;
  for (const auto& frame : clip.frames) {
    std::vector<uint8_t> mask(pixels);
    for (size_t p = 0; p < pixels; ++p) {
      int most = 0;
      for (int c = 0; c < 3; ++c)
        most = std::max(most, std::abs(int(frame[p * 4 + c]) - int(median[p * 4 + c])));
      mask[p] = most > 30;
    }
    people.push_back(std::move(mask));
  }
  return people;
}

// A named list of parameter values set before the first frame.
struct Setting {
  const char* name;
  std::vector<std::pair<const char*, float>> values;
};

void Footage(const std::string& path, double fps) {
  constexpr int kWidth = 768, kHeight = 576, kFrames = 150, kJudgedFrom = 20;
  const Clip clip = Decode(path, kWidth, kHeight, kFrames);
  if (clip.frames.size() < size_t(kJudgedFrom) + 10) {
    std::printf("footage: could not decode %s with ffmpeg\n", path.c_str());
    return;
  }
  const auto people = People(clip);
  const int lag = int(std::lround(fps * 0.5));
  std::printf("footage %s: %zu frames at %dx%d, %.0f frames per second, judged from frame %d\n", path.c_str(),
              clip.frames.size(), kWidth, kHeight, fps, kJudgedFrom);
  auto onPerson = [&](size_t f, float x, float y) {
    // Box coordinates have y up; the frames are top row first.
    const int px = std::clamp(int(x * kWidth), 0, kWidth - 1),
              py = std::clamp(int(y * kHeight), 0, kHeight - 1);
    return people[f][size_t(kHeight - 1 - py) * kWidth + px] != 0;
  };
  auto headShare = [&](size_t f, const float* b) {
    const float w = b[2] - b[0], h = b[3] - b[1], cx = b[0] + 0.5f * w, cy = b[1] + 0.9f * h;
    int on = 0, all = 0;
    for (float y = cy - 0.08f * h; y <= cy + 0.08f * h; y += 1.0f / kHeight)
      for (float x = cx - 0.16f * w; x <= cx + 0.16f * w; x += 1.0f / kWidth, ++all) on += onPerson(f, x, y);
    return all > 0 ? float(on) / float(all) : 0.0f;
  };
  // The README's fixed-camera settings for the motion field; with the learned background only
  // the box smoothing and the threshold act.
  const std::vector<std::pair<const char*, float>> fixedCamera = {
      {"Blob_Smooth", 0.2f}, {"Motion_Decay", 0.7f}, {"Motion_Sens", 0.8f}, {"Threshold", 0.2f}};
  auto background = [](std::vector<std::pair<const char*, float>> v) {
    v.insert(v.begin(), {{"Scope", 1.0f}, {"Mask_Source", 2.0f}});
    return v;
  };
  const Setting settings[] = {
      {"Motion (defaults: Full Frame scope, Blob Source Person)", {}},
      {"Motion with the fixed-camera settings", fixedCamera},
      {"Background (Person scope, Background mask) with Blob Smooth 0.2",
       background({{"Blob_Smooth", 0.2f}})},
      {"Background with the fixed-camera settings", background(fixedCamera)},
  };
  InputTexture input(kWidth, kHeight, false);
  HostFramebuffer host(kWidth, kHeight);
  for (const Setting& s : settings) {
    Kest_PinpointBox e;
    for (const auto& [name, value] : s.values) e.GetParam(name)->SetValue(value);
    e.InitGL(ffgl::FFGLViewportStruct{0, 0, kWidth, kHeight});
    int shown = 0, centreOn = 0, headOn = 0, centreWasOn = 0;
    for (size_t f = 0; f < clip.frames.size(); ++f) {
      input.Upload(clip.frames[f]);
      TimedFrame(e, input, host, double(f) / fps);
      if (int(f) < kJudgedFrom || e.Tracks().empty() || e.Tracks()[0].alpha <= 0.05f) continue;
      const float* b = e.Tracks()[0].box;
      const float cx = 0.5f * (b[0] + b[2]), cy = 0.5f * (b[1] + b[3]);
      ++shown;
      centreOn += onPerson(f, cx, cy);
      headOn += headShare(f, b) >= 0.25f;
      centreWasOn += int(f) >= lag && onPerson(f - size_t(lag), cx, cy);
    }
    e.DeInitGL();
    const int judged = int(clip.frames.size()) - kJudgedFrom;
    auto pct = [&](int n) { return shown > 0 ? 100.0 * n / shown : 0.0; };
    std::printf(
        "  %s\n    call-out shown in %d of %d frames; of those the box centre is on a person in %.0f%%, "
        "the head region in %.0f%%, the centre on where a person was 0.5 s earlier in %.0f%%\n",
        s.name, shown, judged, pct(centreOn), pct(headOn), pct(centreWasOn));
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int width = 1920, height = 1080, frames = 60;
  std::string clipPath;
  double fps = 10.0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size" && i + 2 < argc) {
      width = std::atoi(argv[++i]);
      height = std::atoi(argv[++i]);
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--clip" && i + 1 < argc) {
      clipPath = argv[++i];
    } else if (a == "--fps" && i + 1 < argc) {
      fps = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: qor-background-bench [--size W H] [--frames N] [--clip video --fps F]\n"
                   "  cost of the Background mask source at W x H (default 1920 x 1080, 60 frames);\n"
                   "  with --clip, call-out placement over the clip with Motion and with Background\n");
      return 2;
    }
  }
  if (width < 16 || height < 16 || frames < 1 || fps <= 0.0) {
    std::fprintf(stderr, "qor-background-bench: bad size, frame count or frame rate\n");
    return 2;
  }
  auto context = GLContext::CreateHeadless();
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  Cost(width, height, frames);
  if (!clipPath.empty()) Footage(clipPath, fps);
  return 0;
}
