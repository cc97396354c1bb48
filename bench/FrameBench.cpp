// Frame benchmark: what the plug-in costs a host that presents every frame. Steady frames of the
// plug-in (the synthetic clip, so the tracker and the call-outs are live) are timed wall-clock
// from PROCESS_OPENGL to glFinish, interleaved in blocks with two baselines of the same size: a
// one-pass copy drawn by the benchmark itself and the pass-through plug-in. It prints, per size
// and parameter set, medians with their interquartile range, the ratio plug-in / copy, the host
// thread's CPU time inside plugMain, the glGet* calls per frame (by name for the defaults), and
// the plug-in's stage breakdown from FX_PASS_TIMES=wall. It prints figures and checks nothing.
#include <GL/glew.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "CopyPass.h"
#include "GLContext.h"
#include "GLGetCounter.h"
#include "ParameterSets.h"
#include "StageBreakdown.h"
#include "Statistics.h"
#include "SyntheticClip.h"
#include "TimedInstance.h"

namespace {

struct SizePlan {
  int width, height;
  int warmupFrames;  // plug-in frames before the first set: targets, shaders, tracker
  int blocks;        // each block: kEffectFramesPerBlock plug-in frames, then the baselines
};

// 3840x2160 frames cost about ten 1280x720 ones; fewer of them keep a run near ten minutes.
constexpr SizePlan kSizes[] = {{1280, 720, 8, 6}, {1920, 1080, 8, 6}, {3840, 2160, 4, 3}};
constexpr int kEffectFramesPerBlock = 2;
constexpr int kBaselineFramesPerBlock = 3;  // copies, and as many pass-through frames
constexpr int kSetWarmupFrames = 3;         // after a parameter change
constexpr int kCountedSize = 1;             // index in kSizes of the size listed by name (1920x1080)

struct Row {
  std::string size, set;
  Spread effect, copy, passThrough;
  Spread effectCpu, passThroughCpu;
  Spread effectGets, passThroughGets;  // glGet* calls per frame
};

struct Tallies {
  glget::GLGetTally effect, passThrough;
};

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

std::string Figure(const Spread& s) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", s.median, s.p25, s.p75);
  return text;
}

// Runs every chosen set at one size and appends a row per set.
void MeasureSize(const SizePlan& plan, LoadedPlugin& effect, LoadedPlugin& passThrough, const CopyPass& copy,
                 const std::vector<ChosenSet>& sets, std::vector<Row>& rows, Tallies* byName) {
  const int w = plan.width, h = plan.height;
  InputTexture input(w, h, false);
  HostFramebuffer host(w, h);
  TimedInstance fx(effect, w, h), pt(passThrough, w, h);
  bool matte = false;
  auto nextClipFrame = [&] { input.Upload(SyntheticClip::Frame(fx.Frames(), w, h, matte)); };
  for (int f = 0; f < plan.warmupFrames; ++f) {
    nextClipFrame();
    fx.Render(input, host);
  }
  pt.Render(input, host);
  TimeCopy(copy, input, host, w, h);

  const std::vector<ParameterSetting>* applied = nullptr;
  for (const ChosenSet& set : sets) {
    if (!set.skipped.empty()) continue;
    if (applied)
      for (const ParameterSetting& s : *applied) fx.Reset(s.index);
    for (const ParameterSetting& s : set.settings) fx.Set(s);
    applied = &set.settings;
    matte = set.matte;
    for (int f = 0; f < kSetWarmupFrames; ++f) {
      nextClipFrame();
      fx.Render(input, host);
    }

    std::vector<double> fxMs, fxCpu, fxGets, copyMs, ptMs, ptCpu, ptGets;
    const bool listed = byName && set.settings.empty();
    for (int b = 0; b < plan.blocks; ++b) {
      for (int f = 0; f < kEffectFramesPerBlock; ++f) {
        nextClipFrame();
        glget::GLGetTally tally;
        const FrameCost cost = fx.Render(input, host, &tally);
        fxMs.push_back(cost.wallMs);
        fxCpu.push_back(cost.cpuMs);
        fxGets.push_back(double(tally.Total()));
        if (listed) byName->effect = tally;  // the last steady frame is listed by name
      }
      for (int f = 0; f < kBaselineFramesPerBlock; ++f) {
        copyMs.push_back(TimeCopy(copy, input, host, w, h).wallMs);
        glget::GLGetTally tally;
        const FrameCost cost = pt.Render(input, host, &tally);
        ptMs.push_back(cost.wallMs);
        ptCpu.push_back(cost.cpuMs);
        ptGets.push_back(double(tally.Total()));
        if (listed) byName->passThrough = tally;
      }
    }
    rows.push_back({SizeText(w, h), set.label, Summarise(fxMs), Summarise(copyMs), Summarise(ptMs),
                    Summarise(fxCpu), Summarise(ptCpu), Summarise(fxGets), Summarise(ptGets)});
    const Row& r = rows.back();
    std::printf("  measured %s %s: plug-in %.1f ms, copy %.2f ms\n", r.size.c_str(), r.set.c_str(),
                r.effect.median, r.copy.median);
    std::fflush(stdout);
  }
  for (const ParameterSetting& s : applied ? *applied : std::vector<ParameterSetting>{}) fx.Reset(s.index);
}

void PrintRows(const std::vector<Row>& rows) {
  std::printf("\nwall-clock ms per frame, PROCESS_OPENGL to glFinish: median (p25-p75)\n");
  std::printf("%-10s %-12s %-26s %-20s %-20s %7s %7s %8s %8s %6s %6s\n", "size", "set", "plug-in",
              "one-pass copy", "pass-through", "fx/copy", "pt/copy", "cpu fx", "cpu pt", "glGet", "glGet");
  std::printf("%-10s %-12s %-26s %-20s %-20s %7s %7s %8s %8s %6s %6s\n", "", "", "", "", "", "", "",
              "plugMain", "plugMain", "fx", "pt");
  for (const Row& r : rows) {
    std::printf("%-10s %-12s %-26s %-20s %-20s %7.1f %7.2f %8.2f %8.3f %6.0f %6.0f\n", r.size.c_str(),
                r.set.c_str(), Figure(r.effect).c_str(), Figure(r.copy).c_str(),
                Figure(r.passThrough).c_str(), r.effect.median / r.copy.median,
                r.passThrough.median / r.copy.median, r.effectCpu.median, r.passThroughCpu.median,
                r.effectGets.median, r.passThroughGets.median);
  }
  std::printf(
      "(cpu: host-thread CPU ms inside plugMain per frame, median; glGet: glGet* calls per frame, median)\n");
}

void PrintByName(const Tallies& t, const std::string& size) {
  std::printf("\nglGet* calls in one steady frame at %s, defaults:\n", size.c_str());
  std::printf("  %-28s %s\n", "plug-in", std::to_string(t.effect.Total()).c_str());
  for (const auto& [name, calls] : t.effect.ByName())
    std::printf("    %-26s %llu\n", name.c_str(), (unsigned long long)calls);
  std::printf("  %-28s %s\n", "pass-through", std::to_string(t.passThrough.Total()).c_str());
  for (const auto& [name, calls] : t.passThrough.ByName())
    std::printf("    %-26s %llu\n", name.c_str(), (unsigned long long)calls);
}

// The frame column repeats the plug-in's median from the timed frames (no glFinish between stages).
void PrintStages(const std::string& benchmark, const std::string& plugin, const std::vector<ChosenSet>& sets,
                 const std::vector<Row>& rows, bool quick) {
  std::printf(
      "\nstages, FX_PASS_TIMES=wall (each stage closed with glFinish), ms per frame over 30 steady frames\n");
  std::printf("%-10s %-12s %8s %8s %6s %6s %6s %8s %6s %7s %8s %8s\n", "size", "set", "stab", "fields",
              "hist", "pre", "state", "main", "blit", "debris", "sum", "frame");
  for (size_t si = 0; si < std::size(kSizes); ++si) {
    for (size_t k = 0; k < sets.size(); ++k) {
      // Every set at 1920x1080, the defaults at the other sizes.
      if (!sets[k].skipped.empty() || (si != kCountedSize && (k != 0 || quick))) continue;
      const SizePlan& plan = kSizes[si];
      const StageTimes t = MeasureStages(benchmark, plugin, plan.width, plan.height, int(k));
      const std::string size = SizeText(plan.width, plan.height);
      if (!t.error.empty()) {
        std::printf("%-10s %-12s %s\n", size.c_str(), sets[k].label.c_str(), t.error.c_str());
        continue;
      }
      double sum = 0, frame = 0;
      for (double ms : t.ms) sum += ms;
      for (const Row& r : rows)
        if (r.size == size && r.set == sets[k].label) frame = r.effect.median;
      std::printf("%-10s %-12s %8.2f %8.2f %6.2f %6.2f %6.2f %8.2f %6.2f %7.2f %8.2f %8.1f\n", size.c_str(),
                  sets[k].label.c_str(), t.ms[0], t.ms[1], t.ms[2], t.ms[3], t.ms[4], t.ms[5], t.ms[6],
                  t.ms[7], sum, frame);
      std::fflush(stdout);
    }
  }
}

// quick: only 1920x1080, for a figure between two changes; `chosen`: the indices in
// kParameterSets of the sets to run besides the defaults (empty: with quick none, else all).
int Run(const std::string& effectPath, const std::string& passThroughPath, bool quick,
        const std::vector<int>& chosen) {
  auto context = GLContext::CreateHeadless();
  std::printf("renderer: %s, %ld CPUs\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              sysconf(_SC_NPROCESSORS_ONLN));
  if (!glget::WrappersInFront()) std::printf("glGet* counting unavailable: another library wraps GL first\n");

  LoadedPlugin effect(effectPath), passThrough(passThroughPath);
  std::printf("plug-in %s against a one-pass copy and %s\n", effect.Name().c_str(),
              passThrough.Name().c_str());
  std::vector<ChosenSet> sets = ChooseParameterSets(effect);
  for (size_t k = 1; k < sets.size(); ++k) {
    const bool wanted =
        chosen.empty() ? !quick : std::find(chosen.begin(), chosen.end(), int(k)) != chosen.end();
    if (!wanted && sets[k].skipped.empty()) sets[k].skipped = "not chosen";
  }
  std::printf("parameter sets:\n");
  for (const ChosenSet& s : sets)
    std::printf("  %-16s %s\n", s.label.c_str(), s.skipped.empty() ? "" : ("skipped: " + s.skipped).c_str());
  std::fflush(stdout);

  const CopyPass copy;
  std::vector<Row> rows;
  Tallies tallies;
  for (size_t si = 0; si < std::size(kSizes); ++si) {
    if (quick && si != kCountedSize) continue;
    MeasureSize(kSizes[si], effect, passThrough, copy, sets, rows, si == kCountedSize ? &tallies : nullptr);
  }
  PrintRows(rows);
  PrintByName(tallies, SizeText(kSizes[kCountedSize].width, kSizes[kCountedSize].height));
  PrintStages("/proc/self/exe", effectPath, sets, rows, quick);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 6 && std::strcmp(argv[1], "--stages") == 0) {
      return RenderStageFrames(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    }
    bool quick = false;
    std::vector<int> chosen;
    int arg = 1;
    for (; arg + 2 < argc; ++arg) {
      if (std::strcmp(argv[arg], "--quick") == 0) {
        quick = true;
      } else if (std::strcmp(argv[arg], "--sets") == 0 && arg + 3 < argc) {
        for (const char* p = argv[++arg]; *p; ++p)
          if (p == argv[arg] || p[-1] == ',') chosen.push_back(std::atoi(p));
      } else {
        break;
      }
    }
    if (argc - arg != 2) {
      std::fprintf(
          stderr,
          "usage: qor-frame-bench [--quick] [--sets N,...] <effect plug-in> <pass-through plug-in>\n"
          "  --quick: 1920x1080 only; --sets: these parameter sets besides the defaults (by index)\n");
      return 2;
    }
    return Run(argv[arg], argv[arg + 1], quick, chosen);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qor-frame-bench: %s\n", e.what());
    return 1;
  }
}
