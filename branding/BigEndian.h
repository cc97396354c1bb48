// Big-endian reads from font files, shared by the font scanner, the naming-table reader and the
// font checks.
#pragma once

#include <cstdint>

namespace brand {

inline uint16_t Be16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
inline int16_t Be16s(const unsigned char* p) { return int16_t(Be16(p)); }
inline uint32_t Be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace brand
