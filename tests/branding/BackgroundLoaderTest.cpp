// The background loader: jobs run in order off the calling thread and the worker ends by itself
// when it runs dry; the last user's release never waits for a running job, which finishes on its
// own, and jobs still queued then run as cancelled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "BackgroundLoader.h"

using namespace brand;

namespace {

// Waits up to a few seconds for the worker to have ended.
bool WorkerEnds(const BackgroundLoader& loader) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (loader.WorkerAlive() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !loader.WorkerAlive();
}

TEST(BackgroundLoader, RunsJobsInOrderOffTheCallingThreadAndEndsWhenDry) {
  BackgroundLoader& loader = BackgroundLoader::Instance();
  LoaderUse use;
  use.Take();
  std::vector<int> order;
  std::atomic<bool> elsewhere{true};
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5; ++i) {
      loader.Post([&, i](bool cancelled) {
        EXPECT_FALSE(cancelled);
        if (std::this_thread::get_id() == caller) elsewhere = false;
        order.push_back(i);
      });
    }
    loader.Drain();
    // Its user still holds the loader, yet the worker ends once the queue is empty; the next
    // round starts another.
    EXPECT_TRUE(WorkerEnds(loader));
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
  EXPECT_TRUE(elsewhere);
}

TEST(BackgroundLoader, TheLastUserLetsGoWithoutWaitingAndQueuedJobsAreCancelled) {
  BackgroundLoader& loader = BackgroundLoader::Instance();
  LoaderUse first, second;
  first.Take();
  second.Take();
  std::promise<void> started, release;
  std::shared_future<void> go = release.get_future().share();
  std::atomic<bool> runningFinished{false};
  loader.Post([&](bool) {
    started.set_value();
    go.wait();
    runningFinished = true;
  });
  std::atomic<int> cancelled{0}, ran{0};
  for (int i = 0; i < 3; ++i) loader.Post([&](bool c) { ++(c ? cancelled : ran); });
  started.get_future().wait();
  first.Drop();  // another user remains
  // The last user lets go while a job is blocked: the release returns at once (a release that
  // waited would never come back before the job is unblocked).
  auto dropped = std::async(std::launch::async, [&] { second.Drop(); });
  const bool returned = dropped.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(returned);
  EXPECT_FALSE(runningFinished);
  EXPECT_TRUE(loader.WorkerAlive());
  release.set_value();
  loader.Drain();
  EXPECT_TRUE(runningFinished);  // the running job finished on its own
  EXPECT_EQ(cancelled, 3);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(WorkerEnds(loader));

  // Work posted for a new user runs in full.
  LoaderUse again;
  again.Take();
  bool done = false;
  loader.Post([&](bool c) { done = !c; });
  loader.Drain();
  EXPECT_TRUE(done);
}

}  // namespace
