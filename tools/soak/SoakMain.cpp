// qor-soak: renders 10,000 frames (300 with --short) of two chained plug-in instances with
// parameter, text, logo, size and GL re-initialisation changes, and prints resident memory, heap
// and live GL objects of each kind at every checkpoint, then a verdict. Exit status 0 when none
// rose above the first checkpoint's figures.
// Usage: qor-soak <plug-in module> [--short] [--frames N] [--checkpoint N] [--param-every N]
//        [--text-every N] [--resize-every N] [--reinit-every N] [--size WxH] [--heap-limit-mb X]
//        [--rss-limit-mb X]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "SoakRun.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qor-soak <plug-in module> [--short] [--frames N] [--checkpoint N] [--param-every N]\n"
               "       [--text-every N] [--resize-every N] [--reinit-every N] [--size WxH] [--heap-limit-mb X]\n"
               "       [--rss-limit-mb X]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  soak::SoakSchedule schedule;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--short") == 0) schedule = soak::SoakSchedule::Short();
  struct Option {
    const char* name;
    int* value;
  } const options[] = {{"--frames", &schedule.frames},           {"--checkpoint", &schedule.checkpoint},
                       {"--param-every", &schedule.paramEvery},  {"--text-every", &schedule.textEvery},
                       {"--resize-every", &schedule.resizeEvery}, {"--reinit-every", &schedule.reinitEvery}};
  std::string module;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--short") continue;
    if (arg.rfind("--", 0) != 0) {
      module = arg;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--size") {
      if (std::sscanf(value, "%dx%d", &schedule.width, &schedule.height) != 2) return Usage();
      continue;
    }
    if (arg == "--rss-limit-mb" || arg == "--heap-limit-mb") {
      (arg == "--rss-limit-mb" ? schedule.rssLimitMb : schedule.heapLimitMb) = std::atof(value);
      continue;
    }
    const Option* option = nullptr;
    for (const Option& o : options)
      if (arg == o.name) option = &o;
    if (!option) return Usage();
    *option->value = std::atoi(value);
  }
  if (module.empty()) return Usage();
  try {
    return soak::RunSoak(module, schedule) ? 0 : 1;
  } catch (const std::exception& e) {
    std::printf("soak verdict: FAILED (%s)\n", e.what());
    return 1;
  }
}
