// The two exports of an FFGL plug-in module: plugMain and SetLogCallback. Compiled into each
// plug-in module (not into a library), so the exported symbols always reach the link.
#include "Dispatch.h"
#include "LogCallback.h"

#if defined(_WIN32)
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#define FFGL_CALL __stdcall
#else
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#define FFGL_CALL
#endif

FFGL_EXPORT ffgl::FFMixed FFGL_CALL plugMain(uint32_t functionCode, ffgl::FFMixed inputValue,
                                            void* instanceID) {
  return ffgl::Dispatch(functionCode, inputValue, instanceID);
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(ffgl::LogFunction function) {
  ffgl::SetHostLogFunction(function);
}
