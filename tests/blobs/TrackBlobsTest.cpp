// Tracker: fade-in, smoothing, matching radius, tie-breaking, the 16-track limit, the fade-out
// timeline of a lost track and the packing of tracks into the blob uniforms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BlobTracks.h"
#include "BlobUniforms.h"

namespace {

using blobs::BlobDetection;
using blobs::BlobTracks;
using blobs::TrackBlobs;

// At this setting the box covers 0.328 of the distance left to its target in each update, as the
// smoothing test below checks.
constexpr float kSmoothDefault = 0.6f;

// A detection 1/8 wide and high centred on (cx, cy); binary fractions keep centres exact.
BlobDetection At(float cx, float cy, float area = 0.01f) {
  constexpr float kHalf = 0.0625f;
  return {cx - kHalf, cy - kHalf, cx + kHalf, cy + kHalf, area};
}

// Boxes are laid out x0, y0, x1, y1, so elements 0 and 2 are the horizontal edges.
float CentreX(const float box[4]) { return (box[0] + box[2]) * 0.5f; }

TEST(TrackBlobs, NoDetectionsNoTracksAndZeroUniforms) {
  BlobTracks state;
  for (int i = 0; i < 5; ++i) TrackBlobs({}, kSmoothDefault, state);
  EXPECT_TRUE(state.tracks.empty());
  EXPECT_EQ(state.nextBlobId, 1);
  const auto u = blobs::MakeBlobUniforms(state.tracks);
  EXPECT_EQ(u.blobCount, 0);
  for (float v : u.blobBox) EXPECT_EQ(v, 0.0f);
  for (float v : u.blobInfo) EXPECT_EQ(v, 0.0f);
}

// The update that creates a track already counts as a fade step: alpha is 0.2 after one update and
// 0.36 after two.
TEST(TrackBlobs, StaticDetectionFadesInAsOneMinusPointEightToTheN) {
  BlobTracks state;
  const BlobDetection d = At(0.4f, 0.6f, 0.03f);
  for (int n = 1; n <= 12; ++n) {
    TrackBlobs({d}, kSmoothDefault, state);
    ASSERT_EQ(state.tracks.size(), 1u);
    const auto& t = state.tracks[0];
    EXPECT_EQ(t.id, 1);
    EXPECT_NEAR(t.alpha, 1.0f - std::pow(0.8f, float(n)), 1e-5f) << n;
    // Age grows by a fixed 1/60 per update, since the tracker is handed no time: twelve updates
    // give 0.2.
    EXPECT_NEAR(t.age, float(n) / 60.0f, 1e-5f);
    EXPECT_FLOAT_EQ(t.box[0], d.x0);
    EXPECT_FLOAT_EQ(t.box[3], d.y1);
    EXPECT_FLOAT_EQ(t.area, 0.03f);
  }
  EXPECT_EQ(state.nextBlobId, 2);
}

// The share applies to what is left, not to the original jump. With smooth 0.6 the centre goes
// from 0.5 to 0.5328, leaving 0.0672; the next update leaves 0.0672 * 0.672, about 0.0452, so the
// centre is near 0.5548.
TEST(TrackBlobs, BlobSmoothSetsTheShareOfTheRemainingDistancePerUpdate) {
  const struct { float smooth, share; } cases[] = {{0.0f, 0.7f}, {0.6f, 0.328f}, {1.0f, 0.08f}};
  for (const auto& c : cases) {
    BlobTracks state;
    TrackBlobs({At(0.5f, 0.5f)}, c.smooth, state);
    TrackBlobs({At(0.6f, 0.5f)}, c.smooth, state);  // 0.1 away: same track, new target
    ASSERT_EQ(state.tracks.size(), 1u);
    EXPECT_NEAR(CentreX(state.tracks[0].box), 0.5f + 0.1f * c.share, 1e-5f) << c.smooth;
    TrackBlobs({At(0.6f, 0.5f)}, c.smooth, state);
    const float remaining = 0.1f * (1.0f - c.share);
    EXPECT_NEAR(CentreX(state.tracks[0].box), 0.6f - remaining * (1.0f - c.share), 1e-5f);
  }
}

TEST(TrackBlobs, StepsBelowTheMatchRadiusKeepOneTrackLargerStepsStartNewOnes) {
  const struct {
    float step;
    size_t tracksAfterFiveMoves;
    int nextBlobId;
  } cases[] = {{0.1f, 1, 2}, {0.15f, 6, 7}};
  for (const auto& c : cases) {
    BlobTracks state;
    // With steps of 0.1 the smoothed box falls behind: it is at 0.1328 when the detection reaches
    // 0.3, a gap of 0.167, wider than the 0.15 that starts a new track. A single track therefore
    // results only if matching does not measure from the smoothed box.
    for (int k = 0; k <= 5; ++k) TrackBlobs({At(0.1f + c.step * float(k), 0.5f)}, kSmoothDefault, state);
    EXPECT_EQ(state.tracks.size(), c.tracksAfterFiveMoves) << c.step;
    EXPECT_EQ(state.nextBlobId, c.nextBlobId);
    EXPECT_EQ(state.tracks[0].id, 1) << "the oldest track stays first";
  }
  // A jump: the old track fades out at its old place and is removed; the new track then leads.
  BlobTracks state;
  // Thirty updates bring alpha to about 0.999, so the fade-out below runs its full length; a
  // fainter track would reach the removal limit sooner.
  for (int k = 0; k < 30; ++k) TrackBlobs({At(0.2f, 0.5f)}, kSmoothDefault, state);
  int updates = 0;
  while (state.tracks.front().id == 1) {
    EXPECT_NEAR(CentreX(state.tracks.front().box), 0.2f, 1e-5f);
    TrackBlobs({At(0.35f, 0.5f)}, kSmoothDefault, state);
    ASSERT_LT(++updates, 100);
  }
  EXPECT_EQ(updates, 21);
  ASSERT_EQ(state.tracks.size(), 1u);
  EXPECT_EQ(state.tracks[0].id, 2);
  // The new track was born in the first update after the jump and has had all 21 to fade in: 1 -
  // 0.8^21 is about 0.99.
  EXPECT_GT(state.tracks[0].alpha, 0.98f);
}

TEST(TrackBlobs, NearestUnclaimedDetectionWinsAndTiesGoToTheEarlierOne) {
  const struct {
    float first, second;  // centres x of the two detections, list order
    float claimedX;       // centre of the detection the track keeps
  } cases[] = {
      {0.5625f, 0.4375f, 0.5625f},      // equal distance: the earlier one
      {0.578125f, 0.46875f, 0.46875f},  // the nearer one, though later in the list
  };
  for (const auto& c : cases) {
    BlobTracks state;
    TrackBlobs({At(0.5f, 0.5f)}, kSmoothDefault, state);
    TrackBlobs({At(c.first, 0.5f), At(c.second, 0.5f)}, kSmoothDefault, state);
    ASSERT_EQ(state.tracks.size(), 2u);
    // The target is compared because it takes the matched detection at once, while the box has
    // moved only part of the way.
    EXPECT_NEAR(CentreX(state.tracks[0].target), c.claimedX, 1e-6f) << c.first;
    // The sum of both centres minus the claimed one is the other detection, which must have
    // started track 2.
    EXPECT_NEAR(CentreX(state.tracks[1].target), c.first + c.second - c.claimedX, 1e-6f);
    EXPECT_EQ(state.tracks[1].id, 2);
  }
}

TEST(TrackBlobs, AtMostSixteenTracksANewDetectionWaitsForADeath) {
  // Twenty positions 0.2 apart, far beyond the match radius of each other.
  std::vector<BlobDetection> grid;
  for (int i = 0; i < 20; ++i) grid.push_back(At(0.1f + 0.2f * float(i % 5), 0.1f + 0.2f * float(i / 5)));
  BlobTracks state;
  TrackBlobs(grid, kSmoothDefault, state);
  EXPECT_EQ(state.tracks.size(), 16u);
  EXPECT_EQ(state.nextBlobId, 17);

  // Track 1 loses its detection while detection 16 waits: no birth until track 1 is removed.
  const std::vector<BlobDetection> withoutFirst(grid.begin() + 1, grid.begin() + 17);
  int updates = 0;
  while (state.tracks.front().id == 1) {
    TrackBlobs(withoutFirst, kSmoothDefault, state);
    EXPECT_EQ(state.nextBlobId, 17);
    ASSERT_LT(++updates, 100);
  }
  // The update that removes track 1 does not fill its place, so 15 tracks remain; the waiting
  // detection gets id 17 one update later, at the end of the list.
  EXPECT_EQ(state.tracks.size(), 15u);
  TrackBlobs(withoutFirst, kSmoothDefault, state);
  ASSERT_EQ(state.tracks.size(), 16u);
  EXPECT_EQ(state.tracks.front().id, 2);
  EXPECT_EQ(state.tracks.back().id, 17);
  EXPECT_EQ(blobs::MakeBlobUniforms(state.tracks).blobCount, 16);
}

TEST(TrackBlobs, LostTrackIsDrawnSixteenUpdatesAfterItsLastMatchAndRemovedAtTwentyOne) {
  constexpr float kShaderDrawLimit = 0.05f;
  BlobTracks state;
  // The warm-up must not be much longer: alpha is then within about 1e-6 of one, and once float
  // rounding stops its rise the strict comparison of alphas[1] and alphas[2] fails.
  for (int k = 0; k < 60; ++k) TrackBlobs({At(0.5f, 0.5f)}, kSmoothDefault, state);
  std::vector<float> alphas;
  while (!state.tracks.empty()) {
    TrackBlobs({}, kSmoothDefault, state);
    // Entry i holds the alpha after lost update i + 1; the removing update adds none.
    if (!state.tracks.empty()) alphas.push_back(state.tracks[0].alpha);
    ASSERT_LT(alphas.size(), 100u);
  }
  ASSERT_EQ(alphas.size(), 20u) << "removed at update 21";
  EXPECT_GT(alphas[2], alphas[1]) << "still rising while misses <= 3";
  // From the fourth lost update alpha shrinks by 0.8 each time, so update n leaves about 0.8^(n -
  // 3): 0.055 at 16, 0.044 at 17, 0.0225 at 20. Update 21 would give 0.018, below the 0.02 at
  // which a track is still kept.
  EXPECT_NEAR(alphas[3], alphas[2] * 0.8f, 1e-6f);
  EXPECT_GT(alphas[15], kShaderDrawLimit) << "update 16";
  EXPECT_LE(alphas[16], kShaderDrawLimit) << "update 17";
  EXPECT_GE(alphas[19], 0.02f);
}

TEST(TrackBlobs, UniformsCarryBoxAndAlphaIdAreaAgeInListOrder) {
  BlobTracks state;
  TrackBlobs({At(0.3125f, 0.3125f, 0.05f), At(0.6875f, 0.6875f, 0.02f)}, 0.0f, state);
  const auto u = blobs::MakeBlobUniforms(state.tracks);
  ASSERT_EQ(u.blobCount, 2);
  const float expectBox[8] = {0.25f, 0.25f, 0.375f, 0.375f, 0.625f, 0.625f, 0.75f, 0.75f};
  // Four floats per track: alpha, id, area, age. After a single update alpha is 0.2 and age 1/60,
  // and the box equals the detection because a new track starts on it.
  const float expectInfo[8] = {0.2f, 1.0f, 0.05f, 1.0f / 60.0f, 0.2f, 2.0f, 0.02f, 1.0f / 60.0f};
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(u.blobBox[size_t(i)], expectBox[i]) << i;
    EXPECT_FLOAT_EQ(u.blobInfo[size_t(i)], expectInfo[i]) << i;
  }
  // Slots past the last track stay zero in both arrays, which are indexed alike.
  for (size_t i = 8; i < u.blobBox.size(); ++i) {
    EXPECT_EQ(u.blobBox[i], 0.0f);
    EXPECT_EQ(u.blobInfo[i], 0.0f);
  }
}

}  // namespace
