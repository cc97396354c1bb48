// The POSIX side of the thin OS layer: text conversion, folders, directory listing, clock.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Platform.h"

namespace {

// Exercises the operating system layer against the real system: text conversion, environment-based
// folders, directory listing, clock, and thread priority and naming. Folder tests build a scratch
// tree under the temporary directory and remove it afterwards. Thread tests read the kernel's own
// per-thread data, so they depend on Linux.
TEST(Platform, WideConversionRoundTripsAndFallsBack) {
  const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5";
  const std::wstring wide = platform::ToWide(utf8);
  // One wchar_t per code point: the four-byte sequence at the end becomes the single value
  // 0x1F3A5, which needs a 32-bit wchar_t.
  EXPECT_EQ(wide, (std::wstring{L'C', L'a', L'f', wchar_t(0xE9), L' ', wchar_t(0x20AC), L' ',
                                wchar_t(0x1F3A5)}));
  EXPECT_EQ(platform::FromWide(wide), utf8);
  // Invalid input is not dropped; each byte becomes the character of the same value, so 0xE9 stays
  // 0xE9.
  EXPECT_EQ(platform::ToWide("a\xE9z"), (std::wstring{L'a', wchar_t(0xE9), L'z'}));  // not UTF-8
  EXPECT_EQ(platform::ToWide("\xE2\x82"), (std::wstring{wchar_t(0xE2), wchar_t(0x82)}));  // cut
  EXPECT_TRUE(platform::ToWide("").empty());
}

TEST(Platform, FoldersFollowHomeAndXdg) {
  const auto root = std::filesystem::temp_directory_path() / "qor-platform-test";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / ".config");
  const std::string home = root.string();
  std::string oldHome, oldXdg;
  const bool hadHome = platform::GetEnv("HOME", oldHome);
  // Saved because the environment belongs to the whole process and later tests would otherwise see
  // the scratch folder.
  const bool hadXdg = platform::GetEnv("XDG_CONFIG_HOME", oldXdg);
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");

  // No user-dirs.dirs exists yet, so the result falls back to Documents under HOME.
  EXPECT_EQ(platform::DocumentsFolder(), home + "/Documents");
  // The temporary stream closes at the end of the statement, so the next call reads the complete
  // file. $HOME inside it must be expanded.
  std::ofstream(root / ".config/user-dirs.dirs") << "# xdg\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  EXPECT_EQ(platform::DocumentsFolder(), home + "/Docs");
  EXPECT_EQ(platform::UserFolderCandidates(), std::vector<std::string>{home + "/Docs/QorFX/"});
  const auto fonts = platform::FontFolders();
  EXPECT_EQ(fonts, (std::vector<std::string>{"/usr/share/fonts", "/usr/local/share/fonts",
                                             home + "/.local/share/fonts", home + "/.fonts"}));

  if (hadHome) setenv("HOME", oldHome.c_str(), 1);
  if (hadXdg) setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
  std::filesystem::remove_all(root);
}

TEST(Platform, ListsDirectoriesWithoutDotEntries) {
  const auto root = std::filesystem::temp_directory_path() / "qor-list-test";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "sub");
  std::ofstream(root / "a.ttf") << "x";
  std::vector<std::pair<std::string, bool>> seen;
  ASSERT_TRUE(platform::ListDirectory(root.string(), [&](const platform::DirEntry& e) {
    seen.emplace_back(e.name, e.isDirectory);
  }));
  // The order of directory entries is not defined, so they are sorted before comparing.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"a.ttf", false}, {"sub", true}}));
  // A missing directory is reported through the return value, not as an empty listing.
  EXPECT_FALSE(platform::ListDirectory((root / "missing").string(), [](const platform::DirEntry&) {}));
  std::filesystem::remove_all(root);
}

TEST(Platform, RealTimeIsEpochNanoseconds) {
  const int64_t t = platform::RealTimeNanos();
  EXPECT_GT(t, int64_t(1'700'000'000) * 1'000'000'000);  // after 2023
  EXPECT_EQ(platform::CurrentGLContext(), 0u);             // no context on this thread
}

}  // namespace

// Background work gives way: the calling thread's priority drops to the lowest, the others keep
// theirs.
TEST(Platform, LowersOnlyTheCallingThreadsPriority) {
  // Linux keeps the nice value per thread, so the thread id is passed to address this thread
  // alone.
  const int before = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
  const int policy = sched_getscheduler(0);
  int lowered = 0, loweredPolicy = -1;
  // Lowering happens on a throwaway thread, so the test runner keeps its own priority for later
  // tests.
  std::thread worker([&lowered, &loweredPolicy] {
    platform::LowerThisThreadPriority();
    lowered = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    loweredPolicy = sched_getscheduler(0);
  });
  // The join also makes the two plain ints safe to read here.
  worker.join();
  // 19 is the weakest nice value on Linux.
  EXPECT_EQ(lowered, 19);
  EXPECT_EQ(loweredPolicy, SCHED_IDLE);
  EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))), before);
  EXPECT_EQ(sched_getscheduler(0), policy);
}

// A named thread carries its name from the moment it is started, so the test host can tell the
// plug-in's loader apart; it runs its body and ends on its own.
TEST(Platform, StartsANamedDetachedThread) {
  // The detached thread uses these by reference, so the test must not return before done is set.
  std::atomic<bool> release{false}, done{false};
  ASSERT_TRUE(platform::StartNamedThread("qor-test-named", [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = true;
  }));
  int named = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    // The kernel keeps at most 15 characters of a thread name; this one has 14 and so compares
    // whole.
    if (std::getline(comm, name) && name == "qor-test-named") ++named;
  }
  // Not a fatal check: returning here would leave the thread waiting on destroyed variables.
  EXPECT_EQ(named, 1);
  // Held back until after the scan, because a thread that had ended would no longer be listed
  // under /proc.
  release = true;
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
