// What a careless or hostile host sends through plugMain, picked by the fuzz input: float values
// (NaN, infinities, huge, negative, outside or inside a range, raw bits), times, viewports and
// texts (long, invalid UTF-8, NULs inside, format directives and clock tokens, paths to odd
// files, or none at all).
#pragma once

#include <memory>

#include "ByteReader.h"
#include "ffgl/FFGLTypes.h"

namespace plugmain {

// A value for a float parameter whose host range is [min, max].
float OddFloat(ByteReader& in, float min, float max);

// A host time in seconds, often one frame after `last`.
double OddTime(ByteReader& in, double last);

// A viewport for INSTANTIATE_GL or RESIZE.
ffgl::FFGLViewportStruct OddViewport(ByteReader& in);

// A NUL-terminated text in a heap block of exactly its size (so that reading past the NUL is
// caught), or no text at all (Get() null).
class HostText {
 public:
  explicit HostText(ByteReader& in);
  const char* Get() const { return bytes_.get(); }

 private:
  std::unique_ptr<char[]> bytes_;
};

}  // namespace plugmain
