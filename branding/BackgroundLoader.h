// BackgroundLoader: one small process-wide worker thread that reads and decodes files (logos,
// fonts from disk) off the host's rendering thread. The thread is started on demand by Post,
// exits by itself after a second without work, and is stopped and joined when its last user
// (a Branded instance, in its GL clean-up or destruction) lets go, so it never outlives the
// library and is never joined from a static destructor.
//   --- Retain() once per user before its first Post; Release() when done (joins when last)
//   --- Post(job) from any thread; jobs run one at a time in posting order
//   --- Drain() waits until every posted job has run (tests and benchmarks)
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace brand {

class BackgroundLoader {
 public:
  // A job runs on the worker; `cancelled` is true when it is dropped unrun (the last user let go
  // first), so that it can give up its claim, e.g. a pending cache entry.
  using Job = std::function<void(bool cancelled)>;

  static BackgroundLoader& Instance();

  void Retain();
  void Release();
  void Post(Job job);
  void Drain();

  // True while the worker thread exists (running or idle, not yet exited).
  bool WorkerAlive() const;

 private:
  void Run();
  void StopAndJoin(std::unique_lock<std::mutex>& lock);

  static constexpr int kIdleExitMillis = 1000;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  std::thread worker_;
  bool workerAlive_ = false;
  bool running_ = false;  // a job is being run
  bool stop_ = false;
  int users_ = 0;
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
