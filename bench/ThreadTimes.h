// The calling thread's time on a processor and waiting in a run queue for one (its CPU clock and
// Linux's /proc/thread-self/schedstat): of a call's wall time, the rest is time the thread was
// blocked (waiting for a lock, a thread or the disk), which the machine's load does not inflate.
#pragma once

struct ThreadTimes {
  double runningMs = 0.0;
  double runnableMs = 0.0;
};

// Zero where the kernel does not tell.
ThreadTimes ThisThreadTimes();

// Of `wallMs`, timed between reading `before` and reading `after`, the time neither running nor
// runnable (at least 0). The two readings take time of their own, so the times between them may
// cover a little more than the wall time: the blocked time is never overstated.
double BlockedMs(double wallMs, const ThreadTimes& before, const ThreadTimes& after);
