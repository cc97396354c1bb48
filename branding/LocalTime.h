// The local wall-clock time; LocalTimeWin32.cpp and LocalTimePosix.cpp implement it.
#pragma once

#include <ctime>

namespace brand {

// The current local broken-down time; false (and `local` untouched) when the conversion fails.
bool ReadLocalTime(std::tm& local);

// The local broken-down time of `seconds` since the epoch; false when the conversion fails.
bool ToLocalTime(std::time_t seconds, std::tm& local);

}  // namespace brand
