// BackgroundLoader: a lock-free queue, a worker started on demand that ends when it runs dry.
#include "BackgroundLoader.h"

#include <chrono>
#include <thread>

#include "Platform.h"

namespace brand {

BackgroundLoader& BackgroundLoader::Instance() {
  // Never destroyed: a worker may still be running a job while static objects are destroyed.
  static BackgroundLoader* loader = new BackgroundLoader;
  return *loader;
}

void BackgroundLoader::Retain() { ++users_; }

void BackgroundLoader::Release() {
  int users = users_.load();
  while (users > 0 && !users_.compare_exchange_weak(users, users - 1)) {
  }
  if (users == 1) ++letGo_;
}

void BackgroundLoader::Post(Job job) {
  auto* posted = new Posted{std::move(job), letGo_.load(), posted_.load()};
  ++pending_;
  while (!posted_.compare_exchange_weak(posted->next, posted)) {
  }
  if (workerAlive_.exchange(true)) return;
  platform::KeepThisModuleLoaded();
  // No thread to be had now: the jobs wait for the next Post to try again.
  if (!platform::StartNamedThread(kWorkerName, [this] { Run(); })) workerAlive_ = false;
}

void BackgroundLoader::Drain() const {
  while (pending_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool BackgroundLoader::WorkerAlive() const { return workerAlive_; }

void BackgroundLoader::Run() {
  // Decoding must not take the cores the host renders with.
  platform::LowerThisThreadPriority();
  for (;;) {
    Posted* taken = posted_.exchange(nullptr);
    if (taken == nullptr) {
      workerAlive_ = false;
      // A job posted between the exchange and the store above saw a live worker and started
      // none: carry on when it is there and no new worker took it.
      if (posted_.load() == nullptr || workerAlive_.exchange(true)) return;
      continue;
    }
    Posted* oldest = nullptr;
    while (taken != nullptr) {
      Posted* next = taken->next;
      taken->next = oldest;
      oldest = taken;
      taken = next;
    }
    while (oldest != nullptr) {
      Posted* next = oldest->next;
      try {
        oldest->job(oldest->letGo != letGo_);
      } catch (...) {
        // Out of memory in a decode: the job is given up; an exception must not end the host.
      }
      delete oldest;
      --pending_;
      oldest = next;
    }
  }
}

}  // namespace brand
