// Region finder: cell means and the strict threshold, 4-neighbour regions of at least three cells,
// boxes and areas, ordering and the Max_Blobs limit, the grid of a 480 x 270 field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtractBlobs.h"

namespace {

using blobs::BlobDetection;
using blobs::ExtractBlobs;
using blobs::RegionScratch;

// A field built from a picture of cells: '#' cells hold `value` in `channel` over all 16 texels.
// rows[0] is the top row of cells, as the picture reads.
struct CellField {
  CellField(const std::vector<std::string>& rows, int channel = 0, float value = 1.0f)
      : width(int(rows[0].size()) * 4),
        height(int(rows.size()) * 4),
        rgba(size_t(width) * size_t(height) * 4, 0.0f) {
    for (size_t r = 0; r < rows.size(); ++r) {
      const int cy = int(rows.size() - 1 - r);
      for (size_t cx = 0; cx < rows[r].size(); ++cx) {
        if (rows[r][cx] == '#') FillCell(int(cx), cy, channel, value);
      }
    }
  }
  void FillCell(int cx, int cy, int channel, float value) {
    for (int y = cy * 4; y < cy * 4 + 4; ++y)
      for (int x = cx * 4; x < cx * 4 + 4; ++x)
        rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel)] = value;
  }
  std::vector<BlobDetection> Extract(int channel = 0, float threshold = 0.5f, float maxBlobs = 16.0f) {
    return ExtractBlobs(rgba, width, height, channel, threshold, maxBlobs, scratch);
  }
  int width, height;
  std::vector<float> rgba;
  RegionScratch scratch;
};

void ExpectBox(const BlobDetection& d, float x0, float y0, float x1, float y1, float area) {
  EXPECT_FLOAT_EQ(d.x0, x0);
  EXPECT_FLOAT_EQ(d.y0, y0);
  EXPECT_FLOAT_EQ(d.x1, x1);
  EXPECT_FLOAT_EQ(d.y1, y1);
  EXPECT_FLOAT_EQ(d.area, area);
}

TEST(ExtractBlobs, SmallAndCornerTouchingGroupsGiveNothing) {
  const std::vector<std::vector<std::string>> pictures = {
      {"....", ".##.", "....", "...."},  // two cells
      {"....", ".#..", "..#.", "...."},  // two cells touching at a corner
      {"#...", ".#..", "..#.", "...#"},  // four cells along a diagonal
      {"#.#.", ".#.#", "#.#.", ".#.#"},  // checkerboard
  };
  for (const auto& picture : pictures) {
    CellField f(picture);
    EXPECT_TRUE(f.Extract().empty()) << picture[0] << "/" << picture[1];
  }
}

TEST(ExtractBlobs, LOfThreeGivesOneBoxSpanningBothArms) {
  CellField f({"....", ".#..", ".##.", "...."});
  const auto found = f.Extract();
  ASSERT_EQ(found.size(), 1u);
  ExpectBox(found[0], 0.25f, 0.25f, 0.75f, 0.75f, 3.0f / 16.0f);
}

TEST(ExtractBlobs, RegionsAreSortedLargestFirstWithBoxesInFieldCoordinates) {
  CellField f({
      "##......",
      "#.......",
      "......##",
      "#####.##",
  });
  const auto found = f.Extract();
  ASSERT_EQ(found.size(), 3u);
  ExpectBox(found[0], 0.0f, 0.0f, 5.0f / 8.0f, 0.25f, 5.0f / 32.0f);
  ExpectBox(found[1], 0.75f, 0.0f, 1.0f, 0.5f, 4.0f / 32.0f);
  ExpectBox(found[2], 0.0f, 0.5f, 2.0f / 8.0f, 1.0f, 3.0f / 32.0f);
}

TEST(ExtractBlobs, AWindingRegionFillingTheGridIsOneDetection) {
  CellField f({
      "##########",
      ".........#",
      "##########",
      "#.........",
      "##########",
  });
  const auto found = f.Extract();
  ASSERT_EQ(found.size(), 1u);
  ExpectBox(found[0], 0.0f, 0.0f, 1.0f, 1.0f, 32.0f / 50.0f);
}

TEST(ExtractBlobs, CellMeanMustBeStrictlyAboveThresholdInTheChosenChannel) {
  CellField f({"###"}, 3, 0.5f);
  EXPECT_TRUE(f.Extract(3, 0.5f).empty()) << "mean equal to the threshold";
  EXPECT_EQ(f.Extract(3, 0.49f).size(), 1u);
  EXPECT_TRUE(f.Extract(0, 0.0f).empty()) << "other channels are not read";

  // One bright texel in each cell: mean 0.9 / 16, below any usual threshold.
  CellField sparse({"###"});
  sparse.rgba.assign(sparse.rgba.size(), 0.0f);
  for (int cx = 0; cx < 3; ++cx) sparse.rgba[size_t(cx * 4) * 4] = 0.9f;
  EXPECT_TRUE(sparse.Extract(0, 0.5f).empty());
  EXPECT_EQ(sparse.Extract(0, 0.05f).size(), 1u);
}

TEST(ExtractBlobs, MaxBlobsRoundsToNearestAndLimitsToOneToSixteen) {
  // Three equal regions of three cells each.
  CellField f({"###.###.###"});
  const struct {
    float maxBlobs;
    size_t kept;
  } cases[] = {{1.0f, 1}, {1.4f, 1}, {1.5f, 2}, {0.0f, 1}, {-5.0f, 1}, {2.6f, 3}, {40.0f, 3}};
  for (const auto& c : cases) EXPECT_EQ(f.Extract(0, 0.5f, c.maxBlobs).size(), c.kept) << c.maxBlobs;
}

TEST(ExtractBlobs, TwentyRegionsWithSixteenKeepTheSixteenLargest) {
  // Twenty vertical bars, bar k (k = 0..19) of 3 + k cells, every other column.
  std::vector<std::string> rows(22, std::string(40, '.'));
  for (int k = 0; k < 20; ++k)
    for (int r = 0; r < 3 + k; ++r) rows[21 - size_t(r)][size_t(2 * k)] = '#';
  CellField f(rows);
  const auto found = f.Extract(0, 0.5f, 16.0f);
  ASSERT_EQ(found.size(), 16u);
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_FLOAT_EQ(found[i].area, float(22 - int(i)) / float(40 * 22));
  }
}

TEST(ExtractBlobs, FullHdFieldGivesA120By67GridThatIgnoresTheTopTwoRows) {
  const int w = 480, h = 270;
  std::vector<float> rgba(size_t(w) * h * 4, 0.0f);
  RegionScratch scratch;
  // The two top texel rows alone: beyond the last full cell row.
  for (int y = 268; y < 270; ++y)
    for (int x = 0; x < w; ++x) rgba[(size_t(y) * w + size_t(x)) * 4] = 1.0f;
  EXPECT_TRUE(ExtractBlobs(rgba, w, h, 0, 0.5f, 16.0f, scratch).empty());

  // Cell rows 65 and 66 (texels 260..267), columns 10..12.
  for (int y = 260; y < 268; ++y)
    for (int x = 40; x < 52; ++x) rgba[(size_t(y) * w + size_t(x)) * 4] = 1.0f;
  const auto found = ExtractBlobs(rgba, w, h, 0, 0.5f, 16.0f, scratch);
  ASSERT_EQ(found.size(), 1u);
  ExpectBox(found[0], 10.0f / 120.0f, 65.0f / 67.0f, 13.0f / 120.0f, 1.0f, 6.0f / (120.0f * 67.0f));
  EXPECT_EQ(scratch.subject.size(), size_t(120 * 67));
}

TEST(ExtractBlobs, MalformedInputGivesNothing) {
  RegionScratch scratch;
  const std::vector<float> ones(16 * 16 * 4, 1.0f);
  EXPECT_TRUE(ExtractBlobs(ones, 3, 16, 0, 0.5f, 16.0f, scratch).empty()) << "narrower than a cell";
  EXPECT_TRUE(ExtractBlobs(ones, 16, 3, 0, 0.5f, 16.0f, scratch).empty()) << "lower than a cell";
  EXPECT_TRUE(ExtractBlobs(ones, -16, -16, 0, 0.5f, 16.0f, scratch).empty());
  EXPECT_TRUE(ExtractBlobs(ones, 16, 17, 0, 0.5f, 16.0f, scratch).empty()) << "array too short";
  EXPECT_TRUE(ExtractBlobs(ones, 16, 16, 4, 0.5f, 16.0f, scratch).empty()) << "channel out of range";
  EXPECT_TRUE(ExtractBlobs(ones, 16, 16, -1, 0.5f, 16.0f, scratch).empty());
  EXPECT_EQ(ExtractBlobs(ones, 16, 16, 0, 0.5f, 16.0f, scratch).size(), 1u);
}

}  // namespace
