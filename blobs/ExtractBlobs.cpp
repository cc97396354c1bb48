// ExtractBlobs: cell means, region growth with an explicit stack, sort and limit.
#include "ExtractBlobs.h"

#include <algorithm>

namespace blobs {

namespace {
constexpr int kChannels = 4;
constexpr float kCellMeanScale = 1.0f / float(kCellSize * kCellSize);

// Nearest whole number of `Max_Blobs`, limited to 1..kMaxDetections; clamped as a float first so
// that out-of-range or NaN values never reach an integer conversion.
int DetectionLimit(float maxBlobs) {
  const float rounded = maxBlobs + 0.5f;
  if (rounded >= float(kMaxDetections)) return kMaxDetections;
  // NaN fails both comparisons and gives 1, as do zero and negative values; 2.5 becomes 3.0 and
  // keeps 3.
  return rounded >= 1.0f ? int(rounded) : 1;
}
}  // namespace

std::vector<BlobDetection> ExtractBlobs(const std::vector<float>& rgba, int width, int height, int channel,
                                        float threshold, float maxBlobs, RegionScratch& scratch) {
  if (width < kCellSize || height < kCellSize || channel < 0 || channel >= kChannels) return {};
  // The product is formed in size_t so that a large field cannot overflow int; this test keeps the
  // texel indices of the sums below inside the array.
  if (rgba.size() < size_t(width) * size_t(height) * kChannels) return {};

  // Texels beyond the last full cell on the right or top are not looked at.
  const int gw = width / kCellSize;
  const int gh = height / kCellSize;
  std::vector<float> means(size_t(gw) * size_t(gh));
  for (int cy = 0; cy < gh; ++cy) {
    for (int cx = 0; cx < gw; ++cx) {
      float sum = 0.0f;
      for (int ty = 0; ty < kCellSize; ++ty) {
        const size_t row = size_t(cy * kCellSize + ty) * size_t(width);
        for (int tx = 0; tx < kCellSize; ++tx) {
          // Rows are packed without padding: with width 8, cell (1, 0), ty 1 and tx 2, the row
          // starts at texel 8, the texel is 14 and its value sits at 56 + channel.
          sum += rgba[(row + size_t(cx * kCellSize + tx)) * kChannels + size_t(channel)];
        }
      }
      means[size_t(cy * gw + cx)] = sum * kCellMeanScale;
    }
  }
  return ExtractBlobsFromCells(means, gw, gh, threshold, maxBlobs, scratch);
}

std::vector<BlobDetection> ExtractBlobsFromCells(const std::vector<float>& cellMeans, int gw, int gh,
                                                 float threshold, float maxBlobs, RegionScratch& scratch) {
  std::vector<BlobDetection> found;
  if (gw < 1 || gh < 1 || cellMeans.size() < size_t(gw) * size_t(gh)) return found;
  const int cells = gw * gh;
  // Clears the marks of the previous extraction but keeps the capacity; a leftover visited mark
  // would hide a region.
  scratch.subject.assign(size_t(cells), 0);
  scratch.visited.assign(size_t(cells), 0);
  for (int i = 0; i < cells; ++i) scratch.subject[size_t(i)] = cellMeans[size_t(i)] > threshold ? 1 : 0;

  // Regions grow from each unvisited subject cell, 4-neighbour connected, last in first out.
  std::vector<int32_t> stack;
  for (int i = 0; i < cells; ++i) {
    if (!scratch.subject[size_t(i)] || scratch.visited[size_t(i)]) continue;
    // Marked when pushed, not when popped, so a cell with several subject neighbours enters the
    // stack once and is counted once.
    scratch.visited[size_t(i)] = 1;
    stack.push_back(i);
    int count = 0;
    int minCol = gw, maxCol = 0, minRow = gh, maxRow = 0;
    while (!stack.empty()) {
      const int cell = stack.back();
      stack.pop_back();
      ++count;
      const int col = cell % gw;
      const int row = cell / gw;
      minCol = std::min(minCol, col);
      maxCol = std::max(maxCol, col);
      minRow = std::min(minRow, row);
      maxRow = std::max(maxRow, row);
      const auto visit = [&](int next) {
        if (scratch.subject[size_t(next)] && !scratch.visited[size_t(next)]) {
          scratch.visited[size_t(next)] = 1;
          stack.push_back(next);
        }
      };
      // The edge tests also stop wrapping: with gw 4, cell 4 starts row 1, and cell - 1 would join
      // it to cell 3 at the far end of row 0.
      if (col > 0) visit(cell - 1);
      if (col < gw - 1) visit(cell + 1);
      if (row > 0) visit(cell - gw);
      if (row < gh - 1) visit(cell + gw);
    }
    if (count < kMinRegionCells) continue;
    BlobDetection d;
    d.x0 = float(minCol) / float(gw);
    d.y0 = float(minRow) / float(gh);
    // The far edges lie past the last cell, hence + 1: columns 2 to 4 of 10 span 0.2 to 0.5.
    d.x1 = float(maxCol + 1) / float(gw);
    d.y1 = float(maxRow + 1) / float(gh);
    d.area = float(count) / float(cells);
    found.push_back(d);
  }

  // Stable, so regions of equal area stay in scan order, bottom row first, and ties do not
  // reshuffle what the tracker matches against.
  std::stable_sort(found.begin(), found.end(),
                   [](const BlobDetection& a, const BlobDetection& b) { return a.area > b.area; });
  const int keep = DetectionLimit(maxBlobs);
  if (found.size() > size_t(keep)) found.resize(size_t(keep));
  return found;
}

}  // namespace blobs
