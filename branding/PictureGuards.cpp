// Pre-decode checks for stb_image: empty PNG data chunks and oversized JPEG Huffman tables.
#include "PictureGuards.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "BigEndian.h"

namespace brand {

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A byte of the file, 0 past its end (as the decoder reads it).
unsigned char At(const std::vector<unsigned char>& bytes, std::size_t at) { return at < bytes.size() ? bytes[at] : 0; }

// The tables of one DHT segment whose length field is at `at`: each a class/slot byte, sixteen
// code counts and the codes' values, until the segment's length is used up.
bool HuffmanSegmentFits(const std::vector<unsigned char>& bytes, std::size_t at) {
  long left = long(At(bytes, at) << 8 | At(bytes, at + 1)) - 2;
  std::size_t table = at + 2;
  while (left > 0) {
    const unsigned char classAndSlot = At(bytes, table);
    if (classAndSlot >> 4 > 1 || (classAndSlot & 15) > 3) return false;
    long codes = 0;
    for (std::size_t i = 1; i <= 16; ++i) codes += At(bytes, table + i);
    if (codes > 256) return false;
    table += 17 + std::size_t(codes);
    left -= 17 + codes;
  }
  return left == 0;
}

}  // namespace

bool WithoutEmptyPngData(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& out) {
  if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0)
    return false;
  // Chunks: 4-byte length, 4-byte type, data, 4-byte CRC. The decoder copies the data as soon as
  // it has read length and type, so an empty data chunk cut short before its CRC counts too. A
  // chunk cut short ends the walk; the decoder reports the damage.
  std::vector<std::pair<std::size_t, std::size_t>> empty;  // offset, bytes
  std::size_t at = sizeof kPngSignature;
  while (bytes.size() - at >= 8) {
    const std::size_t length = Be32(&bytes[at]), left = bytes.size() - at;
    if (length == 0 && std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) empty.emplace_back(at, std::min<std::size_t>(12, left));
    if (left < 12 || length > left - 12) break;
    at += 12 + length;
  }
  if (empty.empty()) return false;
  out.clear();
  std::size_t from = 0;
  for (const auto& [chunk, size] : empty) {
    out.insert(out.end(), bytes.begin() + from, bytes.begin() + chunk);
    from = chunk + size;
  }
  out.insert(out.end(), bytes.begin() + from, bytes.end());
  return true;
}

bool JpegHuffmanTablesFit(const std::vector<unsigned char>& bytes) {
  // The decoder takes a file for a JPEG when it starts with 0xFF bytes and then the start-of-image
  // marker 0xD8.
  std::size_t at = 0;
  while (At(bytes, at) == 0xFF) ++at;
  if (at == 0 || At(bytes, at) != 0xD8) return true;
  ++at;
  // Walk the markers as the decoder meets them: bytes other than 0xFF between segments and in the
  // entropy-coded data are passed over, as are fill bytes (0xFF 0xFF), stuffed zeros (0xFF 0x00)
  // and restart markers; every other marker but the end of the image has a length and is skipped
  // whole once its tables are checked.
  while (at < bytes.size()) {
    if (bytes[at++] != 0xFF) continue;
    while (At(bytes, at) == 0xFF) ++at;
    if (at >= bytes.size()) break;
    const unsigned char marker = bytes[at++];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9) break;
    if (marker == 0xC4 && !HuffmanSegmentFits(bytes, at)) return false;
    const std::size_t length = std::size_t(At(bytes, at) << 8 | At(bytes, at + 1));
    // A length below 2 is refused by the decoder where it meets it.
    if (length < 2) break;
    at += length;
  }
  return true;
}

}  // namespace brand
