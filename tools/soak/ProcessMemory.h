// The memory of this process: resident pages as the system counts them, and the bytes the C
// allocator has handed out and not had back (the plug-in's and the driver's heap; the driver's
// compiled shader code and texture storage may live outside it).
#pragma once

namespace soak {

// Resident set size in megabytes (0 when it cannot be read), after the C heap has handed its
// free pages back to the system: the figure counts pages in use, not the allocator's free lists.
double ResidentMegabytes();

// Heap bytes in use in megabytes.
double HeapInUseMegabytes();

// False in an AddressSanitizer build, whose quarantine and shadow memory grow the resident size
// by design: there only the heap in use tells growth.
bool ResidentSizeMeaningful();

}  // namespace soak
