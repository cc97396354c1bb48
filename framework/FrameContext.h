// What the stages of one frame share: the input, the host viewport, the render scale and the host
// time, computed once at the start of the frame.
#pragma once

#include <GL/glew.h>

#include "FrameGeometry.h"
#include "HostGLState.h"

namespace fx {

struct FrameContext {
  // The texture every pass reads as the frame's input: the host's input texture, replaced by the
  // stabilised input once the `stab` stage produced one.
  GLuint input = 0;
  int inputHardwareWidth = 0, inputHardwareHeight = 0;
  int inputWidth = 0, inputHeight = 0;  // the size of `input`: the hardware size or the stabilised input's
  float maxU = 1.0f, maxV = 1.0f;       // visible part of the input texture
  GLint viewport[4] = {0, 0, 0, 0};  // the host viewport, restored after each offscreen stage
  float scale = 1.0f;                // render scale
  int scaledWidth = 0, scaledHeight = 0;
  int unclampedScaledHeight = 0;  // lround(viewport height x scale), before the 16-pixel floor
  bool inertiaPrefilter = false;  // the inertia low-pass is precomputed at field resolution
  double hostTime = 0.0;

  // Whether the visible texels of `input` and the pixels of a width x height target are one to one
  // (and the visible part lies within the texture, as a host's record may say otherwise).
  bool InputTexelsMatch(int width, int height) const {
    const auto same = [](float visible, int pixels) {
      return visible > float(pixels) - 0.01f && visible < float(pixels) + 0.01f;
    };
    return maxU <= 1.0f && maxV <= 1.0f && same(maxU * float(inputWidth), width) &&
           same(maxV * float(inputHeight), height);
  }

  void RestoreViewport() const { ffglex::glstate::Viewport(viewport[0], viewport[1], viewport[2], viewport[3]); }
};

}  // namespace fx
