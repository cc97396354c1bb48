// Host log function storage.
#include "LogCallback.h"

namespace ffgl {

namespace {
LogFunction gHostLog = nullptr;
}

void SetHostLogFunction(LogFunction function) { gHostLog = function; }
LogFunction HostLogFunction() { return gHostLog; }

}  // namespace ffgl
