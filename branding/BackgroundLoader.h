// BackgroundLoader: one small process-wide worker thread that reads and decodes files (logos,
// fonts from disk) off the host's rendering thread, at the lowest thread priority. No host call
// ever waits for it: posting takes no lock the worker holds (a worker at the lowest priority that
// is preempted while holding a lock can keep it for seconds on busy cores), the worker is started
// on demand and ends by itself as soon as it finds no work, and nothing joins it. When the last
// user lets go, jobs still queued run as cancelled; a job already running finishes and its owner
// drops the result. The module holding the code stays loaded while the process lives once a
// worker has started, so a job that outlives every instance never runs unmapped code.
//   --- Retain() once per user before its first Post; Release() when done (never waits)
//   --- Post(job) from any thread; jobs run one at a time in posting order
//   --- Drain() waits until every posted job has run (tests and benchmarks only)
// A job touches only what it owns or shares with its owner through a shared pointer, and state
// that lives until the process ends: it may still run while static objects are destroyed.
#pragma once

#include <atomic>
#include <functional>

namespace brand {

class BackgroundLoader {
 public:
  // A job runs on the worker; `cancelled` is true when the last user let go after it was posted
  // and before it started, so that it gives up its claim (e.g. a pending cache entry) instead of
  // doing the work.
  using Job = std::function<void(bool cancelled)>;

  // The worker thread's name, so a debugger, `top -H` or a test can tell it apart.
  static constexpr const char* kWorkerName = "qor-loader";

  static BackgroundLoader& Instance();

  void Retain();
  void Release();
  void Post(Job job);
  void Drain() const;

  // True while a worker thread runs (it ends once the queue is empty).
  bool WorkerAlive() const;

 private:
  struct Posted {
    Job job;
    unsigned letGo;  // how often the last user had let go when it was posted
    Posted* next;
  };

  void Run();

  std::atomic<Posted*> posted_{nullptr};  // newest first
  std::atomic<int> pending_{0};           // posted and not yet run
  std::atomic<int> users_{0};
  std::atomic<unsigned> letGo_{0};  // times the last user let go
  std::atomic<bool> workerAlive_{false};
};

// One user's hold on the loader: taken on first use, given back by Drop or destruction.
class LoaderUse {
 public:
  LoaderUse() = default;
  LoaderUse(const LoaderUse&) = delete;
  LoaderUse& operator=(const LoaderUse&) = delete;
  ~LoaderUse() { Drop(); }
  void Take() {
    if (!held_) BackgroundLoader::Instance().Retain();
    held_ = true;
  }
  void Drop() {
    if (held_) BackgroundLoader::Instance().Release();
    held_ = false;
  }

 private:
  bool held_ = false;
};

}  // namespace brand
