// BlobUniforms: the tracks as the effect shader receives them, blobBox, blobInfo and blobCount,
// with every entry past the count zero.
#pragma once

#include <array>

#include "BlobTracks.h"

namespace blobs {

struct BlobUniforms {
  std::array<float, MAXB * 4> blobBox{};   // (x0, y0, x1, y1) per track
  std::array<float, MAXB * 4> blobInfo{};  // (alpha, id, area, age) per track
  int blobCount = 0;
};

// The first MAXB tracks in list order; entry 0 is the oldest live track.
BlobUniforms MakeBlobUniforms(const std::vector<BlobTrack>& tracks);

}  // namespace blobs
