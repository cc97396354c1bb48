// Fuzz target: the naming-table reader of the font catalogue scan, on a whole naming table.
#include <cstddef>
#include <cstdint>

#include "NameTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  brand::FaceDisplayName(brand::ReadFaceNames(data, size));
  return 0;
}
