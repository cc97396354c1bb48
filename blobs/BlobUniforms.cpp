// BlobUniforms: packs the track list into the shader's blob arrays.
#include "BlobUniforms.h"

#include <algorithm>

namespace blobs {

BlobUniforms MakeBlobUniforms(const std::vector<BlobTrack>& tracks) {
  BlobUniforms u;
  u.blobCount = int(std::min(tracks.size(), size_t(MAXB)));
  for (int i = 0; i < u.blobCount; ++i) {
    const BlobTrack& t = tracks[size_t(i)];
    float* box = &u.blobBox[size_t(i) * 4];
    float* info = &u.blobInfo[size_t(i) * 4];
    std::copy(t.box, t.box + 4, box);
    info[0] = t.alpha;
    info[1] = float(t.id);
    info[2] = t.area;
    info[3] = t.age;
  }
  return u;
}

}  // namespace blobs
