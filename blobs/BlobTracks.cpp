// TrackBlobs: matching, births, smoothing, fading, ageing and deaths.
#include "BlobTracks.h"

#include <algorithm>
#include <cmath>

namespace blobs {

namespace {
// Largest centre distance, in frame units (0..1, no aspect correction), that continues a track.
constexpr float kMatchRadius = 0.12f;
// Box follow rate per update: kFollowFast at Blob_Smooth 0, minus kFollowSmoothing x Blob_Smooth.
constexpr float kFollowFast = 0.7f;
constexpr float kFollowSmoothing = 0.62f;
// Alpha covers this share of the distance to its goal per update.
constexpr float kFadeRate = 0.2f;
// Updates without a match before a track starts to fade out.
constexpr int kMissesBeforeFade = 3;
// A fading track is removed once its alpha is below this.
constexpr float kDeathAlpha = 0.02f;
// Age added per update, in sixtieths of a second: age counts updates, not real time.
constexpr float kAgeStep = 1.0f / 60.0f;

float CentreDistance(const float a[4], const BlobDetection& d) {
  const float dx = (a[0] + a[2]) * 0.5f - (d.x0 + d.x1) * 0.5f;
  const float dy = (a[1] + a[3]) * 0.5f - (d.y0 + d.y1) * 0.5f;
  return std::sqrt(dx * dx + dy * dy);
}

void SetBox(float box[4], const BlobDetection& d) {
  box[0] = d.x0;
  box[1] = d.y0;
  box[2] = d.x1;
  box[3] = d.y1;
}
}  // namespace

void TrackBlobs(const std::vector<BlobDetection>& detections, float blobSmooth, BlobTracks& state) {
  const float follow = kFollowFast - kFollowSmoothing * blobSmooth;
  std::vector<bool> claimed(detections.size(), false);

  // Oldest tracks choose first; among equally near detections the earlier (larger) one wins.
  for (BlobTrack& t : state.tracks) {
    float best = kMatchRadius;
    int match = -1;
    for (size_t j = 0; j < detections.size(); ++j) {
      if (claimed[j]) continue;
      const float d = CentreDistance(t.target, detections[j]);
      if (d < best) {
        best = d;
        match = int(j);
      }
    }
    if (match < 0) {
      ++t.misses;
      continue;
    }
    SetBox(t.target, detections[size_t(match)]);
    t.area = detections[size_t(match)].area;
    t.misses = 0;
    claimed[size_t(match)] = true;
  }

  for (size_t j = 0; j < detections.size(); ++j) {
    if (claimed[j] || state.tracks.size() >= size_t(MAXB)) continue;
    BlobTrack t;
    SetBox(t.box, detections[j]);
    SetBox(t.target, detections[j]);
    t.area = detections[j].area;
    t.id = state.nextBlobId++;
    state.tracks.push_back(t);
  }

  for (BlobTrack& t : state.tracks) {
    for (int c = 0; c < 4; ++c) t.box[c] += (t.target[c] - t.box[c]) * follow;
    const float goal = t.misses <= kMissesBeforeFade ? 1.0f : 0.0f;
    t.alpha += (goal - t.alpha) * kFadeRate;
    t.age += kAgeStep;
  }

  state.tracks.erase(std::remove_if(state.tracks.begin(), state.tracks.end(),
                                    [](const BlobTrack& t) {
                                      return t.misses > kMissesBeforeFade && t.alpha < kDeathAlpha;
                                    }),
                     state.tracks.end());
}

}  // namespace blobs
