// The local wall-clock time on Windows: localtime_s, safe on any thread.
#include "LocalTime.h"

namespace brand {

bool ReadLocalTime(std::tm& local) { return ToLocalTime(std::time(nullptr), local); }

bool ToLocalTime(std::time_t seconds, std::tm& local) { return localtime_s(&local, &seconds) == 0; }

}  // namespace brand
