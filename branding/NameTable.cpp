// Naming-table reader: record walk, string decoding and per-name scoring.
#include "NameTable.h"

#include <cstdint>

#include "BigEndian.h"

namespace brand {

namespace {

// Finds a font's family and style in its naming table and forms the name to list. ReadFaceNames
// walks the fixed-size records, decodes each usable string to UTF-8 and keeps the best-scored one
// per name ID; FaceDisplayName then joins the two results. Offsets and lengths come from the font
// itself, so each is tested against the table's size before its bytes are read.
constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kRecordBytes = 12;
// The header plus one record (6 + 12); anything shorter holds no complete record.
constexpr std::size_t kMinTableBytes = 18;

// UTF-16 big-endian to UTF-8, one unit at a time (surrogate pairs are not combined).
std::string Utf16BeToUtf8(const unsigned char* p, std::size_t bytes) {
  std::string out;
  // An odd last byte is ignored, since a unit needs two.
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    const uint16_t u = Be16(p + i);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      // Two-byte form: 0x00E9 becomes 0xC3 0xA9, the top five bits first and then the low six.
      out += static_cast<char>(0xC0 | u >> 6);
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | u >> 12);
      out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Macintosh Roman: ASCII kept, every other byte shown as "?".
std::string MacRomanToAscii(const unsigned char* p, std::size_t bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i) out += p[i] >= 0x80 ? '?' : static_cast<char>(p[i]);
  return out;
}

// Score 0 marks an empty slot, so the first non-empty candidate fills it.
struct ScoredName {
  std::string text;
  int score = 0;
};

}  // namespace

FaceNames ReadFaceNames(const unsigned char* table, std::size_t size) {
  if (size < kMinTableBytes) return {};
  const std::size_t count = Be16(table + 2);
  const std::size_t storage = Be16(table + 4);
  // Slots for name IDs 1 (family), 2 (style), 16 (typographic family), 17 (typographic style).
  ScoredName family, style, typoFamily, typoStyle;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderBytes + i * kRecordBytes;
    // The count may promise more records than the table holds; later ones lie further out, so the
    // walk ends here.
    if (at + kRecordBytes > size) break;
    const unsigned char* rec = table + at;
    const uint16_t platform = Be16(rec), encoding = Be16(rec + 2), language = Be16(rec + 4);
    const uint16_t nameId = Be16(rec + 6);
    // String offsets count from the storage area, not from the table's start.
    const std::size_t length = Be16(rec + 8), start = storage + Be16(rec + 10);
    ScoredName* slot = nameId == 1    ? &family
                       : nameId == 2  ? &style
                       : nameId == 16 ? &typoFamily
                       : nameId == 17 ? &typoStyle
                                      : nullptr;
    // The sum of three 16-bit values cannot wrap, so this one test covers the whole string.
    if (slot == nullptr || start + length > size) continue;
    ScoredName candidate;
    if (platform == 0 || platform == 3) {
      candidate = {Utf16BeToUtf8(table + start, length), platform == 3 && language == 0x0409 ? 3 : 2};
    } else if (platform == 1 && encoding == 0) {
      candidate = {MacRomanToAscii(table + start, length), 1};
    } else {
      continue;
    }
    // The strict comparison keeps the earlier record among equal scores, and an empty string never
    // displaces a name.
    if (!candidate.text.empty() && candidate.score > slot->score) *slot = candidate;
  }
  // Family and style fall back separately, so a typographic family can be paired with the plain
  // style.
  return {typoFamily.text.empty() ? family.text : typoFamily.text,
          typoStyle.text.empty() ? style.text : typoStyle.text};
}

std::string FaceDisplayName(const FaceNames& names) {
  if (names.family.empty() || names.family[0] == '.') return {};
  if (names.style.empty() || names.style == "Regular" || names.style == "Book") return names.family;
  return names.family + " " + names.style;
}

}  // namespace brand
