// The switch of the frame performance log: on while FX_PERF is set or a file named perf_on lies
// in one of the user folders; that folder (else the first user folder) receives perf.log. Looked
// at again at most every 3 seconds. The process shares one switch; tests make their own with
// their own sources.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fx {

class PerfSwitch {
 public:
  struct Sources {
    std::function<bool()> variableSet;                      // FX_PERF is set
    std::function<std::vector<std::string>()> userFolders;  // search order, each ending in a separator
    std::function<bool(const std::string&)> fileExists;
  };
  // The environment, UserFolders() and file status.
  static Sources SystemSources();
  // The process-wide switch over the system sources.
  static PerfSwitch& Process();

  explicit PerfSwitch(Sources sources);

  // Looks again when `now` (monotonic seconds) has reached the next check time, or when that time
  // lies more than 10 s ahead (the clock jumped back); the next check is then 3 s later.
  void Refresh(double now);
  bool On() const { return on_; }
  // Folder of perf.log with its trailing separator; empty for the current directory.
  const std::string& Folder() const { return folder_; }

 private:
  Sources sources_;
  bool on_ = false;
  std::string folder_;
  double nextCheck_ = 0.0;
};

}  // namespace fx
