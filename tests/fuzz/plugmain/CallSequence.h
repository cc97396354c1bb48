// RunCallSequence: plays one fuzz input against plugMain as a careless, hostile host would, on
// the real GL context: random function codes, parameter indices, values, texts, instance ids
// (live, freed, null, small integers; never anything the plug-in did not hand out), frame
// records, times, beats, resizes, metadata queries, DEINITIALISE at any time and repeated
// INSTANTIATE_GL / DEINSTANTIATE_GL. After every call it checks that no GL error is pending and
// that the host's GL state is as the host set it; it also checks the answers that the interface
// fixes (calls on dead instances fail, stored values are finite and inside their ranges, event
// and text buffers are not overrun, kept texts stay readable). A fault aborts the process.
// Every instance made is de-instantiated before it returns.
//
// Input layout: byte 0 selects the hostile host state (HostBench::ApplyHostState); then a list of
// operations, each one byte (its kind) followed by the bytes it reads. At most 48 operations and
// 4 frames are played, so every input stays cheap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plugmain {

void RunCallSequence(const uint8_t* data, std::size_t size);

}  // namespace plugmain
