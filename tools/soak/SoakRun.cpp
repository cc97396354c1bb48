// The soak: two chained instances, the event schedule, checkpoints and the verdict.
#include "SoakRun.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "GLContext.h"
#include "GLErrors.h"
#include "GLObjectCounter.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "Plugin.h"
#include "PluginInstance.h"
#include "PluginMetadata.h"
#include "ProcessMemory.h"
#include "SyntheticClip.h"

namespace soak {

namespace {

using namespace ffgl;

// One checkpoint's readings. `counts` and `scanned` are both indexed by GLObjectKind, so the same
// index compares the two ways of counting one kind.
struct Figures {
  double rssMb = 0.0;
  double heapMb = 0.0;
  GLObjectCounts counts;
  std::array<long, kGLObjectKinds> scanned{};  // -1: the kind has no glIs* query
};

// glIs* over every name handed out so far: an independent count for the name-based kinds. It
// misses names never bound (GL only creates the object at the first bind), so it can read lower
// than the interposed count, but it must stay flat as well.
std::array<long, kGLObjectKinds> ScanNames(const GLObjectCounts& counts) {
  using IsFn = GLboolean (*)(GLuint);
  // The order must match GLObjectKind, because the same index picks the query here and the highest
  // name in `counts`. GLEW's entry points are variables filled at run time, so the table is built
  // inside the function.
  const IsFn is[kGLObjectKinds] = {
      glIsTexture, glIsBuffer, glIsFramebuffer, glIsRenderbuffer, glIsProgram,          glIsShader,
      glIsQuery,   nullptr,    glIsVertexArray, glIsSampler,      glIsTransformFeedback};
  std::array<long, kGLObjectKinds> found{};
  for (std::size_t k = 0; k < kGLObjectKinds; ++k) {
    if (!is[k]) {
      found[k] = -1;
      continue;
    }
    // Starts at 1 because name 0 is never an object. The bound is inclusive: with names 1 to 3
    // handed out and 2 deleted, the scan finds 2.
    for (GLuint name = 1; name <= counts.highestName[k]; ++name) found[k] += is[k](name) ? 1 : 0;
  }
  return found;
}

// Needs the GL context to be current. glFinish lets queued commands complete, so that work still
// in flight does not blur the memory figures. The counts are taken before the scan, which needs
// their highest names as its bounds.
Figures Measure() {
  glFinish();
  Figures f;
  f.rssMb = ResidentMegabytes();
  f.heapMb = HeapInUseMegabytes();
  f.counts = CurrentGLObjectCounts();
  f.scanned = ScanNames(f.counts);
  return f;
}

void Print(int frame, const Figures& f) {
  std::printf("frame %6d: RSS %.1f MB, heap %.1f MB; live GL objects (interposed/glIs scan):", frame, f.rssMb,
              f.heapMb);
  for (std::size_t k = 0; k < kGLObjectKinds; ++k) {
    std::printf("%s %s %zu", k ? "," : "", GLObjectKindName(GLObjectKind(k)), f.counts.live[k]);
    if (f.scanned[k] >= 0) std::printf("/%ld", f.scanned[k]);
  }
  std::printf("\n");
  // Flushed at once so that the figures reach a pipe or log file even if a later frame ends the
  // process.
  std::fflush(stdout);
}

// Caption texts cycled through; each text parameter starts at a different place in the list.
const char* const kCaptions[] = {
    "CCTV 04|{TIME}",
    "LIVE FROM THE FLOOR|{DATE} {TIME}",
    "\xC3\x9C" "BER|\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x9C\x93",
    "",
    "#TRACKED|#INFRAME",
    "A LONG CAPTION LINE THAT GOES ON AND ON AND ON AND ON AND ON AND ON AND ON AND ON AND ON|X",
};

// Owns the context, the plug-in and the chain: instance 0 draws the synthetic clip into
// targets_[0], and instance 1 reads that picture and draws into targets_[1]. After construction,
// Run() drives the whole schedule; failures surface as exceptions and unwind through the
// destructor.
class Soak {
 public:
  Soak(const std::string& pluginPath, const SoakSchedule& schedule)
      : s_(schedule), context_(GLContext::CreateHeadless()), plugin_(pluginPath) {
    plugin_.Initialise();
    description_ = DescribePlugin(plugin_);
    MakeLogos();
  }

  ~Soak() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool Run() {
    // Must precede Instantiate(), which builds its viewport from width_ and height_. No instance
    // exists yet, so this call only makes the textures and framebuffers and sends no FF_RESIZE.
    Resize(0);
    Instantiate();
    const auto start = std::chrono::steady_clock::now();
    auto lap = start;
    std::vector<Figures> checkpoints;
    for (int frame = 1; frame <= s_.frames; ++frame) {
      EventsBefore(frame);
      RenderFrame(frame);
      if (frame % s_.checkpoint == 0) {
        const auto now = std::chrono::steady_clock::now();
        std::printf("frame %6d: %.1f ms per frame since the last figures\n", frame,
                    std::chrono::duration<double, std::milli>(now - lap).count() / s_.checkpoint);
        checkpoints.push_back(Measure());
        Print(frame, checkpoints.back());
        // The lap restarts after the figures are taken and printed, so the trim, glFinish and name
        // scan do not count towards the next per-frame time. They do count in the total printed at
        // the end.
        lap = std::chrono::steady_clock::now();
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d frames of two instances at %dx%d in %.1f s (%.1f ms per frame)\n", s_.frames, s_.width,
                s_.height, seconds, 1000.0 * seconds / s_.frames);
    return Verdict(checkpoints);
  }

 private:
  // Flat: at no later checkpoint a kind of GL object has more than at the first one, nor memory
  // more than the limits above it. Every checkpoint sees the same settings, size and instance age,
  // so the first one is the ceiling that every cache has reached by then. Resident memory is
  // judged from the second checkpoint when there are three or more: the driver's code memory
  // grows over the first few GL re-initialisations (each builds every program and its machine
  // code again) before it settles at its own ceiling.
  bool Verdict(const std::vector<Figures>& at) const {
    // Needs at least one checkpoint. SoakSchedule::Problem() ensures two or more, as the frame
    // count must be a larger multiple of the checkpoint.
    const Figures& first = at.front();
    if (first.counts[GLObjectKind::kProgram] == 0) {
      std::printf("soak verdict: NOT MEASURED (the GL object counter saw none of the plug-in's programs)\n");
      return false;
    }
    std::string growth;
    // With 10 checkpoints of 1000 frames the base is index 1, frame 2000, and the comparison
    // starts at frame 3000. With two checkpoints the base is index 0.
    const std::size_t rssBase = at.size() >= 3 ? 1 : 0;
    // Both start at 0 and keep the highest rise, so a fall in memory reads as +0.0, and a peak
    // counts even if a later checkpoint is lower again.
    double heapGrowth = 0.0, rssGrowth = 0.0;
    for (std::size_t c = 1; c < at.size(); ++c) heapGrowth = std::max(heapGrowth, at[c].heapMb - first.heapMb);
    for (std::size_t c = rssBase + 1; c < at.size(); ++c)
      rssGrowth = std::max(rssGrowth, at[c].rssMb - at[rssBase].rssMb);
    for (std::size_t k = 0; k < kGLObjectKinds; ++k) {
      std::size_t most = first.counts.live[k];
      long mostScanned = first.scanned[k];
      // Also serves as the flag for "no rise": a real one is found at index 1 or later, hence at
      // twice the checkpoint period or beyond.
      int mostAt = s_.checkpoint;
      for (std::size_t c = 1; c < at.size(); ++c) {
        // A rise in either count is enough. For a kind without a query both scans are -1, so the
        // interposed count alone decides. Live counts of 10, 12, 11 give 12 at the second
        // checkpoint.
        if (at[c].counts.live[k] <= most && at[c].scanned[k] <= mostScanned) continue;
        most = std::max(most, at[c].counts.live[k]);
        mostScanned = std::max(mostScanned, at[c].scanned[k]);
        mostAt = int(c + 1) * s_.checkpoint;
      }
      if (mostAt == s_.checkpoint) continue;
      char line[160];
      std::snprintf(line, sizeof line, "%s%s %zu -> %zu at frame %d (scan %ld -> %ld)",
                    growth.empty() ? "" : ", ", GLObjectKindName(GLObjectKind(k)), first.counts.live[k], most,
                    mostAt, first.scanned[k], mostScanned);
      growth += line;
    }
    const bool judgeRss = ResidentSizeMeaningful();
    // GL objects get no tolerance, while memory may rise up to and including its limit. Heap is
    // judged in sanitizer builds too.
    const bool flat = growth.empty() && heapGrowth <= s_.heapLimitMb && (!judgeRss || rssGrowth <= s_.rssLimitMb);
    char rss[96];
    if (judgeRss)
      std::snprintf(rss, sizeof rss, "RSS at most %+.1f MB over frame %d (limit %.0f MB)", rssGrowth,
                    int(rssBase + 1) * s_.checkpoint, s_.rssLimitMb);
    else
      std::snprintf(rss, sizeof rss, "RSS at most %+.1f MB (not judged in a sanitizer build)", rssGrowth);
    std::printf(
        "soak verdict: %s (%zu checkpoints from frame %d to frame %d against the first: GL objects %s; "
        "heap at most %+.1f MB (limit %.0f MB); %s)\n",
        flat ? "FLAT" : "GROWTH", at.size(), s_.checkpoint, s_.frames,
        growth.empty() ? "never more of any kind" : growth.c_str(), heapGrowth, s_.heapLimitMb, rss);
    return flat;
  }

  void MakeLogos() {
    std::random_device random;
    // create_directory returns false when the name is already taken, and another random name is
    // tried. The folder is therefore one this run made, which matters because the destructor
    // deletes it with its contents.
    for (int attempt = 0; folder_.empty() && attempt < 16; ++attempt) {
      const auto folder = std::filesystem::temp_directory_path() / ("qor-soak-" + std::to_string(random()));
      if (std::filesystem::create_directory(folder)) folder_ = folder.string();
    }
    if (folder_.empty()) throw std::runtime_error("cannot make a folder for the logos");
    // The largest goes into a kept storage texture (more than 256 x 256 texels).
    const int sizes[3][2] = {{64, 32}, {200, 120}, {600, 300}};
    for (int i = 0; i < 3; ++i) {
      const int w = sizes[i][0], h = sizes[i][1];
      std::vector<uint8_t> px(std::size_t(w) * h * 4);
      // Each fourth byte is alpha and stays opaque. The others wrap at 256 and use a different
      // factor per logo: byte 100 of logo 0 is 700 mod 256 = 188.
      for (std::size_t p = 0; p < px.size(); ++p) px[p] = p % 4 == 3 ? 255 : uint8_t(p * (7 + i));
      const std::string path = folder_ + "/logo" + std::to_string(i) + ".png";
      if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) throw std::runtime_error("cannot write " + path);
      logos_.push_back(path);
    }
    logos_.push_back("");
    logos_.push_back(folder_ + "/missing.png");
  }

  // Sends the current paramSet_ and textSet_ again, so new instances continue with the settings of
  // the old ones. Assigning to the pointer constructs the new instance before the old object is
  // destroyed, so callers must deinstantiate the old pair first.
  void Instantiate() {
    const FFGLViewportStruct vp{0, 0, uint32_t(width_), uint32_t(height_)};
    for (auto& instance : instances_) instance = std::make_unique<PluginInstance>(plugin_, vp);
    SendParameters();
    SendTexts();
  }

  void Resize(int sizeIndex) {
    // Only the width changes, so the aspect ratio changes with it: 320x32 becomes 240x32.
    width_ = sizeIndex ? std::max(1, s_.width * 3 / 4) : s_.width;
    height_ = s_.height;
    input_ = std::make_unique<InputTexture>(width_, height_, true);
    for (auto& target : targets_) target = std::make_unique<HostFramebuffer>(width_, height_);
    const FFGLViewportStruct vp{0, 0, uint32_t(width_), uint32_t(height_)};
    for (auto& instance : instances_)
      if (instance) plugin_.CallForSuccess(FF_RESIZE, MixedPointer(&vp), instance->Id(), "(soak resize)");
  }

  void EventsBefore(int frame) {
    // Frames already rendered. An event due at a checkpoint's multiple thus falls after that
    // checkpoint: k = 1000 acts before frame 1001, once frame 1000 has been measured.
    const int k = frame - 1;
    if (k == 0) return;
    if (k % s_.reinitEvery == 0) {
      for (auto& instance : instances_) instance->Deinstantiate();
      Instantiate();
    }
    // By default k = 500 selects the narrow size and k = 1000 the full one, so frames 1000 and
    // 2000 are both measured at the narrow size.
    if (k % s_.resizeEvery == 0) Resize((k / s_.resizeEvery) % 2);
    if (k % s_.paramEvery == 0) {
      // Wraps once per checkpoint period: 1000 / 50 gives sets 0 to 19, and each checkpoint sees
      // set 19.
      paramSet_ = (k / s_.paramEvery) % (s_.checkpoint / s_.paramEvery);
      SendParameters();
    }
    if (k % s_.textEvery == 0) {
      textSet_ = (k / s_.textEvery) % (s_.checkpoint / s_.textEvery);
      SendTexts();
    }
  }

  // Parameter set `paramSet_`: every float parameter of each instance at a value drawn from its
  // range (options and switches at one of their values), the same draw for the same set.
  void SendParameters() {
    // Seeded afresh on each call, so a set repeats exactly. Both instances draw from the one
    // generator in turn, which gives them separate draws.
    std::mt19937 random(1000u + unsigned(paramSet_));
    for (auto& instance : instances_) {
      for (const ParameterDescription& p : description_.parameters) {
        if (p.CarriesText() || p.type == FF_TYPE_EVENT) continue;
        float value;
        if (p.type == FF_TYPE_OPTION && !p.options.empty())
          value = p.options[std::uniform_int_distribution<std::size_t>(0, p.options.size() - 1)(random)].value;
        else if (p.type == FF_TYPE_BOOLEAN)
          value = float(std::uniform_int_distribution<int>(0, 1)(random));
        else
          value = std::uniform_real_distribution<float>(p.min, p.max)(random);
        // The value travels as the bit pattern of the float, not as a converted integer.
        SetParameterStruct set{p.index, MixedUInt(FloatBits(value))};
        plugin_.CallForSuccess(FF_SET_PARAMETER, MixedPointer(&set), instance->Id(), "(soak parameter " + p.name + ")");
      }
    }
  }

  void SendTexts() {
    // Runs on across both instances and counts file parameters too, so neighbouring parameters get
    // different entries. With textSet_ 9 the first text parameter takes caption 10 % 6 = 4, or
    // logo 10 % 5 = 0 if it is a file.
    int n = 0;
    for (auto& instance : instances_) {
      for (const ParameterDescription& p : description_.parameters) {
        if (!p.CarriesText()) continue;
        ++n;
        const std::string text = p.type == FF_TYPE_FILE ? logos_[std::size_t(textSet_ + n) % logos_.size()]
                                                        : kCaptions[std::size_t(textSet_ + n) % std::size(kCaptions)];
        SetParameterStruct set{p.index, MixedPointer(text.c_str())};
        plugin_.CallForSuccess(FF_SET_PARAMETER, MixedPointer(&set), instance->Id(), "(soak text " + p.name + ")");
      }
    }
  }

  void RenderFrame(int frame) {
    input_->Upload(SyntheticClip::Frame(frame, width_, height_, false));
    // The second entry only describes the texture of targets_[0]; its picture for this frame is
    // drawn in the first pass of the loop, before instance 1 reads it.
    FFGLTextureStruct inputs[2] = {input_->Description(), targets_[0]->AsInput()};
    double time = frame / 60.0;
    // 120 frames at 60 per second are two seconds, or four beats at 120 BPM, so the phase runs
    // through one bar: frame 90 gives 0.75.
    SetBeatinfoStruct beat{120.0f, float(frame % 120) / 120.0f};
    for (int i = 0; i < 2; ++i) {
      void* id = instances_[i]->Id();
      plugin_.CallForSuccess(FF_SET_TIME, MixedPointer(&time), id, "(soak)");
      plugin_.CallForSuccess(FF_SET_BEATINFO, MixedPointer(&beat), id, "(soak)");
      targets_[i]->BindAndClear();
      FFGLTextureStruct* list[1] = {&inputs[i]};
      ProcessOpenGLStruct record{1, list, targets_[i]->Name()};
      plugin_.CallForSuccess(FF_PROCESS_OPENGL, MixedPointer(&record), id, "at frame " + std::to_string(frame));
      GetParamEventsStruct events{0, nullptr};
      plugin_.CallForSuccess(FF_GET_PARAMETER_EVENTS, MixedPointer(&events), id, "(soak)");
    }
    // Also catches errors left by the events before this frame, since the queue is emptied once
    // per frame.
    const std::vector<unsigned> errors = DrainGLErrors();
    if (!errors.empty())
      throw std::runtime_error(GLErrorName(errors[0]) + " pending after frame " + std::to_string(frame));
  }

  SoakSchedule s_;
  // Declared before everything that uses GL: members are destroyed in reverse order, so textures,
  // framebuffers and instances go first, then the plug-in, and the context last.
  std::unique_ptr<GLContext> context_;
  Plugin plugin_;
  PluginDescription description_;
  std::string folder_;
  std::vector<std::string> logos_;
  std::unique_ptr<PluginInstance> instances_[2];
  std::unique_ptr<HostFramebuffer> targets_[2];
  std::unique_ptr<InputTexture> input_;
  int width_ = 0, height_ = 0;
  int paramSet_ = 0, textSet_ = 0;
};

}  // namespace

SoakSchedule SoakSchedule::Short() {
  SoakSchedule s;
  // Three checkpoints, the fewest for which Verdict() takes resident memory from the second one.
  s.frames = 300;
  s.checkpoint = 100;
  s.paramEvery = 10;
  s.textEvery = 20;
  s.resizeEvery = 50;
  s.reinitEvery = 50;
  return s;
}

std::string SoakSchedule::Problem() const {
  // Must come first, as the checks below divide by these values.
  if (frames < 1 || checkpoint < 1 || paramEvery < 1 || textEvery < 1 || resizeEvery < 1 || reinitEvery < 1)
    return "every count and period must be at least 1";
  // A width of 1 would leave Resize() with the same size for both of its settings.
  if (width < 2 || height < 1 || width > 4096 || height > 4096) return "the size must be from 2x1 to 4096x4096";
  if (checkpoint >= frames || frames % checkpoint != 0) return "the frame count must be a multiple of the checkpoint";
  // With a re-initialisation every 300 frames and checkpoints every 1000, the instances would be
  // 100 frames old at frame 1000 but 200 at frame 2000.
  if (checkpoint % paramEvery != 0 || checkpoint % textEvery != 0 || checkpoint % reinitEvery != 0)
    return "the checkpoint must be a multiple of the parameter, text and re-initialisation periods";
  if (checkpoint % (2 * resizeEvery) != 0) return "the output must have the same size at every checkpoint";
  return {};
}

bool RunSoak(const std::string& pluginPath, const SoakSchedule& schedule) {
  // Checked before the Soak exists, so a bad schedule throws before a context, the plug-in or the
  // logo folder is touched.
  const std::string problem = schedule.Problem();
  if (!problem.empty()) throw std::invalid_argument("soak schedule: " + problem);
  Soak soak(pluginPath, schedule);
  return soak.Run();
}

}  // namespace soak
