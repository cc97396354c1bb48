// stderr lines and rate-limited progress.
#include "Status.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "Console.h"

namespace status {

namespace {

std::mutex mutex;
bool progressOpen = false;  // an in-place progress line is on the terminal without its newline
bool started = false;
std::chrono::steady_clock::time_point lastShown;  // start of the render, then the last display

void CloseProgressLine() {
  if (progressOpen) std::fputc('\n', stderr);
  progressOpen = false;
}

}  // namespace

void Line(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex);
  CloseProgressLine();
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

void Progress(int done, int total) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex);
  if (!started) {
    started = true;
    lastShown = now;
  }
  const int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
  if (console::StderrIsTerminal()) {
    if (done < total && now - lastShown < std::chrono::milliseconds(250)) return;
    lastShown = now;
    std::fprintf(stderr, "\rframe %d/%d (%d%%)", done, total, percent);
    progressOpen = true;
  } else {
    // A log gets a line each time another tenth of the frames is done.
    if (total > 0 && 10LL * done / total == 10LL * (done - 1) / total) return;
    std::fprintf(stderr, "frame %d/%d (%d%%)\n", done, total, percent);
  }
  std::fflush(stderr);
}

void EndProgress() {
  std::lock_guard<std::mutex> lock(mutex);
  CloseProgressLine();
}

}  // namespace status
