// ExtractBlobs: the region finder. Averages one channel of an RGBA float field over 4 x 4 texel
// cells (or takes the cell means the GPU computed), grows 4-neighbour regions of cells above a
// threshold and reports the largest ones. Plain CPU code over an array, so it is tested (and can
// be fuzzed) without GL.
#pragma once

#include <cstdint>
#include <vector>

#include "BlobDetection.h"

namespace blobs {

// Texels along each side of one grid cell.
constexpr int kCellSize = 4;
// Smallest region, in cells, that counts as a detection.
constexpr int kMinRegionCells = 3;
// Most detections kept from one extraction.
constexpr int kMaxDetections = 16;

// Per-cell working storage kept between extractions so that steady frames do not allocate.
struct RegionScratch {
  std::vector<uint8_t> subject;  // 1 when the cell's mean is above the threshold
  std::vector<int32_t> visited;  // 1 once the cell belongs to a region
};

// Finds the regions of a width x height field whose texels are `rgba` (four floats each, bottom
// row first). `channel` (0..3) picks the value; a cell is subject when its mean is strictly above
// `threshold`. Keeps the round(`maxBlobs`) largest regions (1..16), largest first. An array
// shorter than the field or a channel outside 0..3 yields no detections.
std::vector<BlobDetection> ExtractBlobs(const std::vector<float>& rgba, int width, int height, int channel,
                                        float threshold, float maxBlobs, RegionScratch& scratch);

// The same from the cell means of a gridWidth x gridHeight grid (bottom row of cells first), as
// the read-back delivers them. A shorter array yields no detections.
std::vector<BlobDetection> ExtractBlobsFromCells(const std::vector<float>& cellMeans, int gridWidth,
                                                 int gridHeight, float threshold, float maxBlobs,
                                                 RegionScratch& scratch);

}  // namespace blobs
