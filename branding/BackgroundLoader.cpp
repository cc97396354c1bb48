// BackgroundLoader: the queue, the on-demand worker, its idle exit and the join by the last user.
#include "BackgroundLoader.h"

#include "Platform.h"

#include <chrono>

namespace brand {

BackgroundLoader& BackgroundLoader::Instance() {
  // Never destroyed: a static destructor must not meet a live thread (nor join one under the
  // Windows loader lock); the last user's Release or the idle exit ends the thread instead.
  static BackgroundLoader* loader = new BackgroundLoader;
  return *loader;
}

void BackgroundLoader::Retain() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++users_;
}

void BackgroundLoader::Release() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (users_ > 0 && --users_ == 0) StopAndJoin(lock);
}

void BackgroundLoader::StopAndJoin(std::unique_lock<std::mutex>& lock) {
  std::deque<Job> dropped;
  dropped.swap(jobs_);
  stop_ = true;
  wake_.notify_all();
  std::thread worker = std::move(worker_);
  lock.unlock();
  if (worker.joinable()) worker.join();
  for (Job& job : dropped) job(true);
  lock.lock();
  stop_ = false;
  idle_.notify_all();
}

void BackgroundLoader::Post(Job job) {
  std::unique_lock<std::mutex> lock(mutex_);
  jobs_.push_back(std::move(job));
  if (!workerAlive_) {
    // A worker that exited when idle is joined before its successor starts.
    if (worker_.joinable()) worker_.join();
    workerAlive_ = true;
    worker_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void BackgroundLoader::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

bool BackgroundLoader::WorkerAlive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return workerAlive_;
}

void BackgroundLoader::Run() {
  // Decoding must not take the cores the host renders with.
  platform::LowerThisThreadPriority();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const bool woke = wake_.wait_for(lock, std::chrono::milliseconds(kIdleExitMillis),
                                     [this] { return stop_ || !jobs_.empty(); });
    if (stop_ || !woke) break;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    lock.unlock();
    job(false);
    lock.lock();
    running_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  workerAlive_ = false;
}

}  // namespace brand
