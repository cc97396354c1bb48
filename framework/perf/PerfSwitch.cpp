// Performance log switch.
#include "PerfSwitch.h"

#include "FileAccess.h"
#include "Platform.h"
#include "UserFolders.h"

namespace fx {

namespace {
// Decides whether logging is on and which folder it uses, by polling three replaceable functions
// at a limited rate. Refresh works out both answers afresh, and the getters return the last ones
// without looking again.
constexpr double kCheckInterval = 3.0;  // seconds
constexpr double kClockJump = 10.0;     // seconds
}  // namespace

PerfSwitch::Sources PerfSwitch::SystemSources() {
  Sources s;
  s.variableSet = [] {
    std::string unused;
    return platform::GetEnv("FX_PERF", unused);
  };
  s.userFolders = [] { return brand::UserFolders(); };
  s.fileExists = [](const std::string& path) {
    brand::FileStatus status;
    return brand::ReadFileStatus(path, status);
  };
  return s;
}

PerfSwitch& PerfSwitch::Process() {
  static PerfSwitch process(SystemSources());
  return process;
}

PerfSwitch::PerfSwitch(Sources sources) : sources_(std::move(sources)) {}

void PerfSwitch::Refresh(double now) {
  // After a check at 100 the next is due at 103: a call at 102 returns here, while one at 50 looks
  // again because 103 lies beyond 60.
  if (now < nextCheck_ && nextCheck_ <= now + kClockJump) return;
  nextCheck_ = now + kCheckInterval;
  on_ = sources_.variableSet();
  folder_.clear();
  const std::vector<std::string> folders = sources_.userFolders();
  for (const std::string& folder : folders) {
    if (sources_.fileExists(folder + "perf_on")) {
      on_ = true;
      folder_ = folder;
      return;
    }
  }
  if (on_ && !folders.empty()) folder_ = folders.front();
}

}  // namespace fx
