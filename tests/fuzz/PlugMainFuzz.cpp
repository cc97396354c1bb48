// Fuzz target: plugMain call sequences from a careless or hostile host, on the real headless GL
// context, with the plug-in's code linked in (so its coverage steers the fuzzer). A GL error or
// changed host state after any call aborts like a crash (plugmain/CallSequence.h).
#include <cstddef>
#include <cstdint>

#include "CallSequence.h"
#include "HostBench.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plugmain::HostBench::Get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  plugmain::RunCallSequence(data, size);
  return 0;
}
