// Font checks: the collection header and face offset, the table directory, the tables
// stb_truetype reads (head, hhea, hmtx, maxp, cmap, kern, GPOS, loca, glyf) and a walk over every
// glyph outline that follows stb_truetype's own decoding step by step, with bounds.
#include "FontCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BigEndian.h"

namespace brand {

namespace {

// A range of bytes; every read goes through Has.
struct Span {
  const unsigned char* data = nullptr;
  uint64_t size = 0;
  bool Has(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
  uint16_t U16(uint64_t offset) const { return Be16(data + offset); }
  int16_t S16(uint64_t offset) const { return Be16s(data + offset); }
  uint32_t U32(uint64_t offset) const { return Be32(data + offset); }
  // The part from `offset` to the end (empty when `offset` is past it).
  Span From(uint64_t offset) const {
    return offset <= size ? Span{data + offset, size - offset} : Span{data + size, 0};
  }
};

struct Table {
  bool present = false;
  uint32_t offset = 0;
  Span span;
};

bool IsSfntTag(const unsigned char* p) {
  const auto tag = [p](const char* t) { return p[0] == t[0] && p[1] == t[1] && p[2] == t[2] && p[3] == t[3]; };
  return (p[0] == '1' && p[1] == 0 && p[2] == 0 && p[3] == 0) || tag("typ1") || tag("OTTO") ||
         (p[0] == 0 && p[1] == 1 && p[2] == 0 && p[3] == 0) || tag("true");
}

// stb_truetype's face lookup: a single font has face 0 only; a "ttcf" collection of version 1 or
// 2 lists its face offsets after the header.
bool FaceOffset(Span file, int faceIndex, uint32_t& offset) {
  if (!file.Has(0, 12) || faceIndex < 0) return false;
  if (IsSfntTag(file.data)) {
    offset = 0;
    return faceIndex == 0;
  }
  if (!(file.data[0] == 't' && file.data[1] == 't' && file.data[2] == 'c' && file.data[3] == 'f')) return false;
  const uint32_t version = file.U32(4);
  if (version != 0x00010000 && version != 0x00020000) return false;
  const int32_t faces = int32_t(file.U32(8));
  if (faceIndex >= faces || !file.Has(12 + 4 * uint64_t(faceIndex), 4)) return false;
  offset = file.U32(12 + 4 * uint64_t(faceIndex));
  return offset <= uint32_t(INT32_MAX);
}

// The table directory of the face at `face`: every record must lie inside the file. stb_truetype
// takes the first record with a tag and treats an offset of 0 as no table.
class Directory {
 public:
  bool Read(Span file, uint32_t face) {
    file_ = file;
    if (!file.Has(face, 12)) return false;
    count_ = file.U16(face + 4);
    records_ = uint64_t(face) + 12;
    if (!file.Has(records_, 16 * uint64_t(count_))) return false;
    for (uint32_t i = 0; i < count_; ++i) {
      const uint64_t at = records_ + 16 * uint64_t(i);
      if (!file.Has(file.U32(at + 8), file.U32(at + 12))) return false;
    }
    return true;
  }
  Table Find(const char* tag) const {
    for (uint32_t i = 0; i < count_; ++i) {
      const unsigned char* r = file_.data + records_ + 16 * uint64_t(i);
      if (r[0] == tag[0] && r[1] == tag[1] && r[2] == tag[2] && r[3] == tag[3]) {
        const uint32_t offset = Be32(r + 8);
        if (offset == 0) return {};
        return {true, offset, Span{file_.data + offset, Be32(r + 12)}};
      }
    }
    return {};
  }

 private:
  Span file_;
  uint32_t count_ = 0;
  uint64_t records_ = 0;
};

// The cmap subtable stb_truetype chose, for every code point it can be asked about.
bool CheckCmapSubtable(Span sub) {
  if (!sub.Has(0, 2)) return false;
  switch (sub.U16(0)) {
    case 0: {  // byte encoding: glyphs at 6 + code point, for code points below length - 6
      if (!sub.Has(0, 4)) return false;
      const uint32_t length = sub.U16(2);
      return length <= 6 || sub.Has(0, length);
    }
    case 6: {  // trimmed table: `count` glyphs from 10
      if (!sub.Has(0, 10)) return false;
      return sub.Has(10, 2 * uint64_t(sub.U16(8)));
    }
    case 4: {  // segments searched with the header's own search parameters
      if (!sub.Has(0, 14)) return false;
      const uint32_t segments = sub.U16(6) >> 1;
      uint32_t searchRange = sub.U16(8) >> 1;
      const uint32_t entrySelector = sub.U16(10);
      const uint32_t rangeShift = sub.U16(12) >> 1;
      if (segments == 0 || entrySelector > 16) return false;
      // end codes, padding, start codes, deltas and range offsets
      if (!sub.Has(14, 8 * uint64_t(segments) + 2)) return false;
      uint64_t furthest = rangeShift;
      for (uint32_t k = 0; k < entrySelector; ++k) furthest += (searchRange >>= 1);
      if (furthest >= segments) return false;
      const uint64_t rangeOffsets = 14 + 6 * uint64_t(segments) + 2;
      for (uint32_t item = 0; item < segments; ++item) {
        const uint32_t last = sub.U16(14 + 2 * uint64_t(item));
        const uint32_t first = sub.U16(14 + 2 * uint64_t(segments) + 2 + 2 * uint64_t(item));
        const uint32_t offset = sub.U16(rangeOffsets + 2 * uint64_t(item));
        if (offset == 0 || first > last) continue;
        if (!sub.Has(rangeOffsets + 2 * uint64_t(item) + offset, 2 * (uint64_t(last - first) + 1))) return false;
      }
      return true;
    }
    case 12:
    case 13: {  // sequential or constant groups of 12 bytes from 16
      if (!sub.Has(0, 16)) return false;
      return sub.Has(16, 12 * uint64_t(sub.U32(12)));
    }
    default:  // formats stb_truetype does not read (it finds no glyph)
      return true;
  }
}

// hmtx: numberOfHMetrics long records, then one left side bearing per further glyph.
bool CheckMetrics(const Table& hhea, const Table& hmtx, uint32_t glyphs) {
  if (!hhea.span.Has(0, 36)) return false;
  if (int(hhea.span.S16(4)) - int(hhea.span.S16(6)) <= 0) return false;  // ascent above descent
  const uint32_t longMetrics = hhea.span.U16(34);
  if (longMetrics == 0) return false;
  if (!hmtx.span.Has(0, 4 * uint64_t(std::min(longMetrics, glyphs)))) return false;
  return glyphs <= longMetrics || hmtx.span.Has(4 * uint64_t(longMetrics), 2 * uint64_t(glyphs - longMetrics));
}

// kern: the first subtable's pairs, binary-searched when its coverage is horizontal format 0.
bool CheckKern(const Table& kern) {
  if (!kern.present) return true;
  const Span k = kern.span;
  if (!k.Has(0, 4)) return false;
  if (k.U16(2) < 1) return true;
  if (!k.Has(0, 12)) return false;
  if (k.U16(8) != 1) return true;
  return k.Has(18, 6 * uint64_t(k.U16(10)));
}

// Coverage table: the largest coverage index it can give, or -1 when it gives none.
bool CoverageReach(Span cov, int64_t& largest) {
  largest = -1;
  if (!cov.Has(0, 4)) return false;
  const uint32_t count = cov.U16(2);
  switch (cov.U16(0)) {
    case 1:
      if (!cov.Has(4, 2 * uint64_t(count))) return false;
      largest = int64_t(count) - 1;
      return true;
    case 2:
      if (!cov.Has(4, 6 * uint64_t(count))) return false;
      for (uint32_t i = 0; i < count; ++i) {
        const uint64_t r = 4 + 6 * uint64_t(i);
        const int64_t first = cov.U16(r), last = cov.U16(r + 2), start = cov.U16(r + 4);
        if (last >= first) largest = std::max(largest, start + last - first);
      }
      return true;
    default:
      return true;  // unsupported: never matches
  }
}

bool CheckClassDef(Span def) {
  if (!def.Has(0, 2)) return false;
  switch (def.U16(0)) {
    case 1:
      return def.Has(0, 6) && def.Has(6, 2 * uint64_t(def.U16(4)));
    case 2:
      return def.Has(0, 4) && def.Has(4, 6 * uint64_t(def.U16(2)));
    default:
      return true;
  }
}

// One pair-adjustment subtable as stb_truetype reads it (horizontal advance of the first glyph
// only; other value formats are skipped after the coverage lookup).
bool CheckPairSubtable(Span t) {
  if (!t.Has(0, 8)) return false;
  int64_t largest = -1;
  if (!CoverageReach(t.From(t.U16(2)), largest)) return false;
  if (largest < 0 || t.U16(4) != 4 || t.U16(6) != 0) return true;
  switch (t.U16(0)) {
    case 1: {
      // The pair set offset and its count are read before the index is checked against the
      // pair set count.
      if (!t.Has(10, 2 * uint64_t(largest + 1))) return false;
      const uint32_t pairSets = t.U16(8);
      for (int64_t i = 0; i <= largest; ++i) {
        const Span set = t.From(t.U16(10 + 2 * uint64_t(i)));
        if (!set.Has(0, 2)) return false;
        if (i < pairSets && !set.Has(2, 4 * uint64_t(set.U16(0)))) return false;
      }
      return true;
    }
    case 2: {
      if (!t.Has(0, 16)) return false;
      if (!CheckClassDef(t.From(t.U16(8))) || !CheckClassDef(t.From(t.U16(10)))) return false;
      return t.Has(16, 2 * uint64_t(t.U16(12)) * t.U16(14));
    }
    default:
      return true;
  }
}

// GPOS version 1.0: every pair-adjustment lookup and subtable.
bool CheckGpos(const Table& gpos) {
  if (!gpos.present) return true;
  const Span g = gpos.span;
  if (!g.Has(0, 4)) return false;
  if (g.U16(0) != 1 || g.U16(2) != 0) return true;
  if (!g.Has(0, 10)) return false;
  const Span list = g.From(g.U16(8));
  if (!list.Has(0, 2)) return false;
  const uint32_t lookups = list.U16(0);
  if (!list.Has(2, 2 * uint64_t(lookups))) return false;
  for (uint32_t i = 0; i < lookups; ++i) {
    const Span lookup = list.From(list.U16(2 + 2 * uint64_t(i)));
    if (!lookup.Has(0, 6)) return false;
    if (lookup.U16(0) != 2) continue;
    const uint32_t subtables = lookup.U16(4);
    if (!lookup.Has(6, 2 * uint64_t(subtables))) return false;
    for (uint32_t s = 0; s < subtables; ++s) {
      if (!CheckPairSubtable(lookup.From(lookup.U16(6 + 2 * uint64_t(s))))) return false;
    }
  }
  return true;
}

// Walks every glyph of a glyf/loca font the way stb_truetype decodes outlines.
class GlyfCheck {
 public:
  GlyfCheck(Span glyf, Span loca, bool longOffsets, uint32_t glyphs)
      : glyf_(glyf), loca_(loca), long_(longOffsets), glyphs_(glyphs), facts_(glyphs) {}

  bool Run() {
    if (!loca_.Has(0, (uint64_t(glyphs_) + 1) * (long_ ? 4 : 2))) return false;
    uint64_t previous = 0;
    for (uint32_t g = 0; g <= glyphs_; ++g) {
      const uint64_t at = Location(g);
      if (at < previous || at > glyf_.size) return false;
      previous = at;
    }
    for (uint32_t g = 0; g < glyphs_; ++g) {
      if (!Check(g, 0)) return false;
    }
    return true;
  }

 private:
  struct Facts {
    uint8_t state = 0;  // 0 not seen, 1 being decoded, 2 done
    long work = 0;      // points, contours and components decoding visits
    double extent = 0;  // largest absolute coordinate of the outline
  };

  uint64_t Location(uint32_t g) const { return long_ ? loca_.U32(4 * uint64_t(g)) : 2 * uint64_t(loca_.U16(2 * uint64_t(g))); }

  bool Check(uint32_t g, int depth) {
    Facts& f = facts_[g];
    if (f.state == 2) return true;
    if (f.state == 1 || depth > kMaxCompositeDepth) return false;  // a cycle, or nested too deep
    f.state = 1;
    const uint64_t begin = Location(g), end = Location(g + 1);
    bool ok = true;
    long work = 1;
    double extent = 0;
    if (end > begin) {
      const Span s{glyf_.data + begin, end - begin};
      if (!s.Has(0, 10)) {
        ok = false;
      } else if (s.S16(0) > 0) {
        ok = Simple(s, work, extent);
      } else if (s.S16(0) < 0) {
        ok = Composite(s, depth, work, extent);
      }
    }
    facts_[g] = {2, work, extent};
    return ok && work <= kMaxGlyphWork;
  }

  // A simple glyph: end points, instructions, flags with repeats, then x and y coordinates, and
  // the contour walk that turns points into vertices (its vertex count must stay within the
  // array stb_truetype allocates, and it looks one point ahead at an off-curve contour start).
  bool Simple(Span s, long& work, double& extent) {
    const uint32_t contours = uint32_t(s.S16(0));
    if (!s.Has(10, 2 * uint64_t(contours) + 2)) return false;
    const uint64_t endPts = 10;
    uint64_t q = endPts + 2 * uint64_t(contours);
    q += 2 + s.U16(q);
    const uint32_t n = 1 + uint32_t(s.U16(endPts + 2 * uint64_t(contours) - 2));
    const uint64_t m = uint64_t(n) + 2 * uint64_t(contours);
    work += long(n) + long(contours);
    if (work > kMaxGlyphWork) return false;

    flags_.assign(n, 0);
    uint8_t flags = 0, repeat = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (repeat == 0) {
        if (!s.Has(q, 1)) return false;
        flags = s.data[q++];
        if (flags & 8) {
          if (!s.Has(q, 1)) return false;
          repeat = s.data[q++];
        }
      } else {
        --repeat;
      }
      flags_[i] = flags;
    }
    for (int axis = 0; axis < 2; ++axis) {
      const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
      int32_t v = 0;
      for (uint32_t i = 0; i < n; ++i) {
        if (flags_[i] & shortBit) {
          if (!s.Has(q, 1)) return false;
          const int32_t d = s.data[q++];
          v += (flags_[i] & sameBit) ? d : -d;
        } else if (!(flags_[i] & sameBit)) {
          if (!s.Has(q, 2)) return false;
          v += s.S16(q);
          q += 2;
        }
        extent = std::max(extent, std::fabs(double(int16_t(v))));
      }
    }

    uint64_t vertices = 0, nextMove = 0, contour = 0;
    bool wasOff = false, startOff = false;
    const auto close = [&] { vertices += startOff && wasOff ? 2 : 1; };
    for (uint32_t i = 0; i < n; ++i) {
      const bool on = flags_[i] & 1;
      if (nextMove == i) {
        if (i != 0) close();
        startOff = !on;
        if (startOff) {
          if (i + 1 >= n) return false;
          if (flags_[i + 1] & 1) ++i;
        }
        ++vertices;
        wasOff = false;
        if (contour >= contours) return false;
        nextMove = 1 + uint64_t(s.U16(endPts + 2 * contour));
        ++contour;
      } else if (!on) {
        if (wasOff) ++vertices;
        wasOff = true;
      } else {
        ++vertices;
        wasOff = false;
      }
      if (vertices > m) return false;
    }
    close();
    return vertices <= m;
  }

  // A composite glyph: components with optional offsets and transforms, each decoded in turn;
  // the transformed coordinates must still fit stb_truetype's 16-bit vertices.
  bool Composite(Span s, int depth, long& work, double& extent) {
    uint64_t q = 10;
    bool more = true;
    while (more) {
      if (!s.Has(q, 4)) return false;
      const uint16_t flags = s.U16(q);
      const uint16_t component = s.U16(q + 2);
      q += 4;
      double mtx[6] = {1, 0, 0, 1, 0, 0};
      if (flags & 2) {
        if (flags & 1) {
          if (!s.Has(q, 4)) return false;
          mtx[4] = s.S16(q);
          mtx[5] = s.S16(q + 2);
          q += 4;
        } else {
          if (!s.Has(q, 2)) return false;
          mtx[4] = int8_t(s.data[q]);
          mtx[5] = int8_t(s.data[q + 1]);
          q += 2;
        }
      }
      const auto f2dot14 = [&](uint64_t at) { return s.S16(at) / 16384.0; };
      if (flags & (1 << 3)) {
        if (!s.Has(q, 2)) return false;
        mtx[0] = mtx[3] = f2dot14(q);
        q += 2;
      } else if (flags & (1 << 6)) {
        if (!s.Has(q, 4)) return false;
        mtx[0] = f2dot14(q);
        mtx[3] = f2dot14(q + 2);
        q += 4;
      } else if (flags & (1 << 7)) {
        if (!s.Has(q, 8)) return false;
        mtx[0] = f2dot14(q);
        mtx[1] = f2dot14(q + 2);
        mtx[2] = f2dot14(q + 4);
        mtx[3] = f2dot14(q + 6);
        q += 8;
      }
      ++work;
      if (component < glyphs_) {
        if (!Check(component, depth + 1)) return false;
        const Facts& c = facts_[component];
        work += c.work;
        const double sx = std::sqrt(mtx[0] * mtx[0] + mtx[1] * mtx[1]);
        const double sy = std::sqrt(mtx[2] * mtx[2] + mtx[3] * mtx[3]);
        const double x = sx * ((std::fabs(mtx[0]) + std::fabs(mtx[2])) * c.extent + std::fabs(mtx[4]));
        const double y = sy * ((std::fabs(mtx[1]) + std::fabs(mtx[3])) * c.extent + std::fabs(mtx[5]));
        if (x > 32767.0 || y > 32767.0) return false;
        extent = std::max(extent, std::max(x, y));
      }
      if (work > kMaxGlyphWork) return false;
      more = flags & (1 << 5);
    }
    return true;
  }

  Span glyf_, loca_;
  bool long_;
  uint32_t glyphs_;
  std::vector<Facts> facts_;
  std::vector<uint8_t> flags_;
};

}  // namespace

bool SetUpCheckedFont(const unsigned char* bytes, std::size_t size, int faceIndex, stbtt_fontinfo& info,
                      int& glyphCount) {
  const Span file{bytes, size};
  uint32_t face = 0;
  if (bytes == nullptr || !FaceOffset(file, faceIndex, face)) return false;
  Directory dir;
  if (!dir.Read(file, face)) return false;
  const Table cmap = dir.Find("cmap"), head = dir.Find("head"), hhea = dir.Find("hhea"), hmtx = dir.Find("hmtx");
  const Table maxp = dir.Find("maxp"), loca = dir.Find("loca"), glyf = dir.Find("glyf");
  if (!cmap.present || !head.present || !hhea.present || !hmtx.present || !maxp.present) return false;
  if (!glyf.present || !loca.present) return false;  // CFF outlines are refused
  // What the set-up itself reads: the cmap encoding records, the glyph count and the loca format.
  if (!cmap.span.Has(0, 4) || !cmap.span.Has(4, 8 * uint64_t(cmap.span.U16(2)))) return false;
  if (!maxp.span.Has(0, 6) || !head.span.Has(0, 54)) return false;
  const uint16_t locaFormat = head.span.U16(50);
  if (locaFormat > 1) return false;

  stbtt_fontinfo candidate{};
  if (stbtt_InitFont(&candidate, bytes, int(face)) == 0) return false;
  const uint32_t glyphs = maxp.span.U16(4);
  if (glyphs == 0 || uint32_t(candidate.numGlyphs) != glyphs) return false;

  const uint64_t subtable = uint32_t(candidate.index_map);
  if (subtable < cmap.offset || subtable >= uint64_t(cmap.offset) + cmap.span.size) return false;
  if (!CheckCmapSubtable(cmap.span.From(subtable - cmap.offset))) return false;
  if (!CheckMetrics(hhea, hmtx, glyphs)) return false;
  if (!CheckKern(dir.Find("kern")) || !CheckGpos(dir.Find("GPOS"))) return false;
  if (!GlyfCheck(glyf.span, loca.span, locaFormat == 1, glyphs).Run()) return false;

  info = candidate;
  glyphCount = int(glyphs);
  return true;
}

}  // namespace brand
