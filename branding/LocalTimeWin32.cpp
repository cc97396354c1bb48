// The local wall-clock time on Windows: localtime_s, safe on any thread.
#include "LocalTime.h"

namespace brand {

bool ReadLocalTime(std::tm& local) {
  const std::time_t now = std::time(nullptr);
  return localtime_s(&local, &now) == 0;
}

}  // namespace brand
