// Source and channel table: "Motion", "Bright", "Person", the fallback to "Motion" under
// "Full Frame", rounding and indices outside the list.
#include <gtest/gtest.h>

#include <cmath>

#include "BlobSource.h"

namespace {

using blobs::BlobField;
using blobs::ChooseBlobSource;

TEST(BlobSource, OptionAndScopePickFieldAndChannel) {
  const struct {
    float blobSource, scope;
    BlobField field;
    int channel;
  } cases[] = {
      {0.0f, 1.0f, BlobField::kMotion, 0},  // "Motion": motion history
      {1.0f, 1.0f, BlobField::kMask, 3},    // "Bright": luminance x input alpha
      {2.0f, 1.0f, BlobField::kMask, 0},    // "Person": mask coverage
      {2.0f, 0.0f, BlobField::kMotion, 0},  // "Person" under "Full Frame" reads motion
      {2.0f, 0.5f, BlobField::kMask, 0},
      {1.0f, 0.0f, BlobField::kMask, 3},  // only "Person" depends on the scope
      {0.49f, 1.0f, BlobField::kMotion, 0},
      {0.5f, 1.0f, BlobField::kMask, 3},  // nearest whole number: 0.5 rounds up
      {1.6f, 0.0f, BlobField::kMotion, 0},
      {3.0f, 0.0f, BlobField::kMask, 0},  // beyond the list: like "Person", no fallback
      {-2.0f, 0.0f, BlobField::kMask, 0},
      {1e30f, 0.0f, BlobField::kMask, 0},
      {NAN, 0.0f, BlobField::kMask, 0},
  };
  for (const auto& c : cases) {
    const auto s = ChooseBlobSource(c.blobSource, c.scope);
    EXPECT_EQ(s.field, c.field) << c.blobSource << " scope " << c.scope;
    EXPECT_EQ(s.channel, c.channel) << c.blobSource << " scope " << c.scope;
  }
}

}  // namespace
