// BlobSource: which field and channel the blob finder reads, from the `Blob_Source` and `Scope`
// parameter values.
#pragma once

namespace blobs {

enum class BlobField { kMotion, kMask };

struct BlobSource {
  BlobField field = BlobField::kMotion;
  int channel = 0;  // 0 (r) or 3 (a) of the field texel
};

// "Motion" (0): motion history, motionField r. "Bright" (1): luminance x input alpha, maskField a.
// "Person" (2, and any other index): mask coverage, maskField r; with `Scope` "Full Frame"
// (below 0.5) the mask is 1 everywhere, so "Person" reads like "Motion".
BlobSource ChooseBlobSource(float blobSource, float scope);

}  // namespace blobs
