// The parts of the thin OS layer that the C++ runtime already makes portable.
#include <cstdlib>

#include "Platform.h"

namespace platform {

bool GetEnv(const char* name, std::string& value) {
  const char* v = std::getenv(name);
  if (!v) return false;
  value = v;
  return true;
}

}  // namespace platform
