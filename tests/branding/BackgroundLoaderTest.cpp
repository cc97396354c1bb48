// The background loader: jobs run in order off the calling thread, Drain waits for them, the
// worker is joined when its last user lets go, and jobs still queued then are cancelled.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "BackgroundLoader.h"

using namespace brand;

namespace {

TEST(BackgroundLoader, RunsJobsInOrderOffTheCallingThread) {
  BackgroundLoader& loader = BackgroundLoader::Instance();
  LoaderUse use;
  use.Take();
  std::vector<int> order;
  std::atomic<bool> elsewhere{true};
  const std::thread::id caller = std::this_thread::get_id();
  for (int i = 0; i < 5; ++i) {
    loader.Post([&, i](bool cancelled) {
      EXPECT_FALSE(cancelled);
      if (std::this_thread::get_id() == caller) elsewhere = false;
      order.push_back(i);
    });
  }
  loader.Drain();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(elsewhere);
  EXPECT_TRUE(loader.WorkerAlive());
  use.Drop();
  EXPECT_FALSE(loader.WorkerAlive());
}

TEST(BackgroundLoader, LastUserJoinsAndCancelsQueuedJobs) {
  BackgroundLoader& loader = BackgroundLoader::Instance();
  LoaderUse first, second;
  first.Take();
  second.Take();
  std::promise<void> started, release;
  std::shared_future<void> go = release.get_future().share();
  loader.Post([&](bool) {
    started.set_value();
    go.wait();
  });
  std::atomic<int> cancelled{0}, ran{0};
  for (int i = 0; i < 3; ++i) loader.Post([&](bool c) { ++(c ? cancelled : ran); });
  started.get_future().wait();
  first.Drop();  // another user remains: nothing stops
  EXPECT_TRUE(loader.WorkerAlive());
  std::thread unblock([&] { release.set_value(); });
  second.Drop();  // the last user: waits for the running job, cancels the queued ones
  unblock.join();
  EXPECT_FALSE(loader.WorkerAlive());
  EXPECT_EQ(cancelled + ran, 3);
  // Work posted later starts a new worker.
  LoaderUse again;
  again.Take();
  bool done = false;
  loader.Post([&](bool c) { done = !c; });
  loader.Drain();
  EXPECT_TRUE(done);
}

}  // namespace
