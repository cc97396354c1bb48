// Resident memory from /proc/self/statm (second field: resident pages), read after malloc_trim.
// Heap use from the allocator in charge: glibc's statistics, or AddressSanitizer's count of live
// allocations (its quarantine and shadow memory make the resident size of a sanitizer build
// meaningless).
#include "ProcessMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define QOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_ASAN 1
#endif
#endif
#ifdef QOR_ASAN
// From the sanitizer runtime (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace soak {

double ResidentMegabytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0.0;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapInUseMegabytes() {
#ifdef QOR_ASAN
  return double(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#endif
}

bool ResidentSizeMeaningful() {
#ifdef QOR_ASAN
  return false;
#else
  return true;
#endif
}

}  // namespace soak
