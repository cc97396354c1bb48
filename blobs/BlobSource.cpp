// BlobSource: the source and channel table.
#include "BlobSource.h"

#include <cmath>

namespace blobs {

namespace {
constexpr int kMotion = 0;
constexpr int kBright = 1;
constexpr int kPerson = 2;
constexpr int kOtherIndex = 3;  // any index beyond the option list, read like "Person"
constexpr float kScopePerson = 0.5f;
constexpr int kRedChannel = 0;
constexpr int kAlphaChannel = 3;
}  // namespace

BlobSource ChooseBlobSource(float blobSource, float scope) {
  // Nearest whole number (value + 0.5, truncated); values far outside the list, NaN included,
  // read as an index beyond it before any integer conversion.
  const float rounded = std::trunc(blobSource + 0.5f);
  int n = std::fabs(rounded) <= float(kOtherIndex) ? int(rounded) : kOtherIndex;
  if (n == kPerson && scope < kScopePerson) n = kMotion;
  if (n == kMotion) return {BlobField::kMotion, kRedChannel};
  if (n == kBright) return {BlobField::kMask, kAlphaChannel};
  return {BlobField::kMask, kRedChannel};
}

}  // namespace blobs
