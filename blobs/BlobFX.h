// BlobFX: the layer between FXBase and the effect that finds the subject. Each frame it collects
// an asynchronous readback of a field, finds the connected subject regions in it, tracks them
// from frame to frame and hands the tracks to the effect shader.
//   --- OnFieldsReady (per frame, after the field passes): collect, extract or re-track, start
//       the next readback
//   --- WarmUpFieldReaders (GL initialisation): one readback, dropped
//   --- SendEffectUniforms (main program bound): blobBox, blobInfo, blobCount
//   --- Clean: releases the readback objects; detections and tracks survive
#pragma once

#include <vector>

#include "BlobDetection.h"
#include "BlobTracks.h"
#include "ExtractBlobs.h"
#include "FXBase.h"
#include "MaskReadback.h"

namespace fx {

class BlobFX : public FXBase {
 public:
  BlobFX();

  void OnFieldsReady() override;
  void WarmUpFieldReaders() override;
  void SendEffectUniforms() override;
  void Clean() override;

  const std::vector<blobs::BlobDetection>& Detections() const { return detections_; }
  const std::vector<blobs::BlobTrack>& Tracks() const { return tracks_.tracks; }
  int32_t NextBlobId() const { return tracks_.nextBlobId; }

 protected:
  // Finds the regions in the read-back copy (cell means of the channel the read-back was started
  // with), replaces the detections and updates the tracks.
  void ExtractBlobs(int width, int height, int channel);
  // One tracker update with `Blob_Smooth`.
  void TrackBlobs(const std::vector<blobs::BlobDetection>& detections);

 private:
  std::vector<float> readbackCopy_;  // cell means of the last collected read-back
  std::vector<blobs::BlobDetection> detections_;
  blobs::MaskReadback readback_;
  blobs::RegionScratch scratch_;
  blobs::BlobTracks tracks_;
};

}  // namespace fx
