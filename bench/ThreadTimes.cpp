// Thread times: the processor time from the thread's CPU clock (exact), the run-queue time from the
// kernel's scheduler statistics (complete for the waits that ended: a running thread has none under
// way).
#include "ThreadTimes.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

ThreadTimes ThisThreadTimes() {
  ThreadTimes t;
  timespec cpu{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0) t.runningMs = cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6;
  if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
    unsigned long long running = 0, runnable = 0;
    if (std::fscanf(f, "%llu %llu", &running, &runnable) == 2) t.runnableMs = runnable / 1e6;
    std::fclose(f);
  }
  return t;
}

double BlockedMs(double wallMs, const ThreadTimes& before, const ThreadTimes& after) {
  return std::max(0.0,
                  wallMs - (after.runningMs - before.runningMs) - (after.runnableMs - before.runnableMs));
}
