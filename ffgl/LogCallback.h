// The host's log function, handed over through SetLogCallback. Stored process-wide; the plug-in's
// own diagnostics go to the debugger output and standard streams instead.
#pragma once

namespace ffgl {

using LogFunction = void (*)(const char*);

void SetHostLogFunction(LogFunction function);
LogFunction HostLogFunction();

}  // namespace ffgl
