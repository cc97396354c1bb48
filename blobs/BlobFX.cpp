// BlobFX: the per-frame readback, extraction and tracking, and the blob uniforms.
#include "BlobFX.h"

#include <GL/glew.h>

#include "BlobSource.h"
#include "BlobUniforms.h"

namespace fx {

namespace {
// Values used when the effect has no parameter of that name.
constexpr float kDefaultBlobSource = 0.0f;  // "Motion"
constexpr float kDefaultScope = 1.0f;       // "Person"
constexpr float kDefaultThreshold = 0.5f;
constexpr float kDefaultMaxBlobs = 8.0f;
constexpr float kDefaultBlobSmooth = 0.5f;
}  // namespace

BlobFX::BlobFX() {
  // The blob finder reads the motion field, so the framework computes it every frame.
  SetMotionFieldFlag();
}

void BlobFX::OnFieldsReady() {
  const int width = FieldWidth();
  const int height = FieldHeight();
  if (width < 1 || height < 1) return;
  const blobs::BlobSource source = blobs::ChooseBlobSource(ParamValue("Blob_Source", kDefaultBlobSource),
                                                           ParamValue("Scope", kDefaultScope));

  // Exactly one tracker update per frame: on fresh detections when a readback arrived, otherwise
  // again on the current ones.
  if (const auto collected = readback_.Collect(readbackCopy_)) {
    ExtractBlobs(collected->width, collected->height, collected->channel);
  } else {
    TrackBlobs(detections_);
  }

  if (!readback_.InFlight()) {
    const uint32_t texture =
        source.field == blobs::BlobField::kMotion ? MotionFieldTexture() : MaskFieldTexture();
    readback_.Start(texture, width, height, source.channel);
  }
}

void BlobFX::WarmUpFieldReaders() {
  if (readback_.Start(MaskFieldTexture(), FieldWidth(), FieldHeight(), 0)) readback_.Drop();
}

void BlobFX::ExtractBlobs(int width, int height, int) {
  detections_ = blobs::ExtractBlobsFromCells(readbackCopy_, width / blobs::kCellSize, height / blobs::kCellSize,
                                             ParamValue("Threshold", kDefaultThreshold),
                                             ParamValue("Max_Blobs", kDefaultMaxBlobs), scratch_);
  TrackBlobs(detections_);
}

void BlobFX::TrackBlobs(const std::vector<blobs::BlobDetection>& detections) {
  blobs::TrackBlobs(detections, ParamValue("Blob_Smooth", kDefaultBlobSmooth), tracks_);
}

void BlobFX::SendEffectUniforms() {
  // Uniforms the effect program does not declare have location -1, which GL ignores.
  const blobs::BlobUniforms u = blobs::MakeBlobUniforms(tracks_.tracks);
  glUniform4fv(MainProgram().Location("blobBox"), blobs::MAXB, u.blobBox.data());
  glUniform4fv(MainProgram().Location("blobInfo"), blobs::MAXB, u.blobInfo.data());
  glUniform1i(MainProgram().Location("blobCount"), u.blobCount);
}

void BlobFX::Clean() {
  readback_.Release();
  FXBase::Clean();
}

}  // namespace fx
