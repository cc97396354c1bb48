// TrackBlobs: turns the detections of successive readbacks into tracks that glide towards their
// detections, fade in and out, and keep an id and an age. Plain CPU code, no GL.
#pragma once

#include <cstdint>
#include <vector>

#include "BlobDetection.h"

namespace blobs {

// Most live tracks; also the length of the shader's blob arrays (MAXB).
constexpr int MAXB = 16;

struct BlobTrack {
  float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};     // smoothed x0, y0, x1, y1: what the shader draws
  float target[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // box of the detection matched last
  float alpha = 0.0f;                          // visibility 0..1
  float area = 0.0f;                           // area of the detection matched last
  float age = 0.0f;                            // 1/60 per tracker update since creation
  int32_t id = 0;
  int32_t misses = 0;  // tracker updates in a row without a match
};

// The track list (oldest first) and the id counter, which only grows.
struct BlobTracks {
  std::vector<BlobTrack> tracks;
  int32_t nextBlobId = 1;
};

// One tracker update: match each track to the nearest unclaimed detection within reach, start
// tracks for the rest, move boxes by the smoothing factor from `blobSmooth` (0..1), fade, age and
// remove faded-out tracks. `detections` are ordered largest first.
void TrackBlobs(const std::vector<BlobDetection>& detections, float blobSmooth, BlobTracks& state);

}  // namespace blobs
