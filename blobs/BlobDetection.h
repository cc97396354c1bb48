// BlobDetection: one connected subject region found in a field readback, in field coordinates
// (0..1 over the picture, y up).
#pragma once

namespace blobs {

struct BlobDetection {
  float x0 = 0.0f;    // left edge
  float y0 = 0.0f;    // bottom edge
  float x1 = 0.0f;    // right edge
  float y1 = 0.0f;    // top edge
  float area = 0.0f;  // cells of the region divided by the cells of the grid
};

}  // namespace blobs
