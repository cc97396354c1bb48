// The shading fields: what the studio treatment and the volume shading work out from the fields
// alone (lights, the outline tube, the drop shadow, the input just inside the outline; the volume's
// two terms), once per field texel. The main program reads them bilinearly and lights each pixel's
// colour with them, instead of reading the fields and the input and evaluating noise and lights at
// every output pixel. The studio's terms are kept in 8-bit texels (filtered 8-bit reads cost a
// software rasteriser least), the volume's two in half floats.
#pragma once

#include <string>

#include "EffectPassInputs.h"
#include "FrameGeometry.h"
#include "MultiOutputTarget.h"
#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"

namespace fx {

// What a frame needs of a shading field: nothing, its texture only (a program reads it but leaves
// it unused while its switch is off), or its terms drawn.
enum class ShadingUse { kNone, kBound, kDrawn };

class ShadingStage {
 public:
  // The studio and the volume program (an empty text: that program is not built).
  bool Compile(const std::string& vertex, const std::string& studioText, const std::string& volumeText);
  // Draws the studio terms and the volume terms at the field size of `in` as their uses ask, each
  // into its own target, created (cleared) when that size changes. `width` x `height` is the main
  // target's size, the resolution the terms' noise is laid out for. A field whose target cannot be
  // created is not drawn this frame (retried on the next).
  void Run(const ffglex::ScreenQuad& quad, ShadingUse studio, ShadingUse volume, const EffectPassInputs& in,
           const KitUniformSender& sendKit, int width, int height);
  void ReleaseTargets();
  void Release();

  // A field can be drawn (its program built, its target created by the last Run that asked for
  // it); the fields of the last Run, the studio's by output (0..2).
  bool StudioReady() const { return studioProgram_.IsReady() && studio_.IsReady(); }
  bool VolumeReady() const { return volumeProgram_.IsReady() && volume_.IsReady(); }
  GLuint StudioTexture(int output) const { return studio_.GetTextureID(output); }
  GLuint VolumeTexture() const { return volume_.GetTextureID(); }

 private:
  void Draw(ffglex::Shader& program, GLuint fbo, const EffectPassInputs& in, const KitUniformSender& sendKit,
            int width, int height, const ffglex::ScreenQuad& quad);

  ffglex::Shader studioProgram_, volumeProgram_;
  ThreeOutputTarget studio_;
  ffglex::RenderTarget volume_;
};

}  // namespace fx
