// The local wall-clock time on POSIX systems: localtime_r, safe on any thread.
#include "LocalTime.h"

namespace brand {

bool ReadLocalTime(std::tm& local) { return ToLocalTime(std::time(nullptr), local); }

bool ToLocalTime(std::time_t seconds, std::tm& local) { return localtime_r(&seconds, &local) != nullptr; }

}  // namespace brand
