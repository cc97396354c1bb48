// Lenient UTF-8 decoding of caption text: never fails, every byte yields or joins a code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brand {

// Lead bytes choose the sequence length when enough bytes follow (else a shorter one); continuation
// bytes are not validated, only their low six bits are used; other bytes stand for themselves.
// Decoding stops after `maxCodePoints` code points.
std::vector<uint32_t> DecodeUtf8(const std::string& text, std::size_t maxCodePoints = SIZE_MAX);

}  // namespace brand
