// The local wall-clock time on POSIX systems: localtime_r, safe on any thread.
#include "LocalTime.h"

namespace brand {

bool ReadLocalTime(std::tm& local) {
  const std::time_t now = std::time(nullptr);
  return localtime_r(&now, &local) != nullptr;
}

}  // namespace brand
