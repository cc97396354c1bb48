// Saved and restored blend state of draw buffers 0 to 3.
#include "ScopedBlendState.h"

namespace fx {

// The constructor reads the enable flag, factors and equations of the draw buffers into saved_,
// and the destructor writes them back, so blend changes made during the object's life end with its
// scope. Both ends need the same GL context current, because the values belong to the context.
ScopedBlendState::ScopedBlendState() {
  for (GLuint i = 0; i < kBuffers; ++i) {
    Buffer& b = saved_[i];
    b.enabled = glIsEnabledi(GL_BLEND, i);
    glGetIntegeri_v(GL_BLEND_SRC_RGB, i, &b.srcRGB);
    glGetIntegeri_v(GL_BLEND_DST_RGB, i, &b.dstRGB);
    glGetIntegeri_v(GL_BLEND_SRC_ALPHA, i, &b.srcAlpha);
    glGetIntegeri_v(GL_BLEND_DST_ALPHA, i, &b.dstAlpha);
    glGetIntegeri_v(GL_BLEND_EQUATION_RGB, i, &b.equationRGB);
    glGetIntegeri_v(GL_BLEND_EQUATION_ALPHA, i, &b.equationAlpha);
  }
}

ScopedBlendState::~ScopedBlendState() {
  for (GLuint i = 0; i < kBuffers; ++i) {
    const Buffer& b = saved_[i];
    if (b.enabled)
      glEnablei(GL_BLEND, i);
    else
      glDisablei(GL_BLEND, i);
    // Factors and equations go back even where blending was off, since whoever enables it later
    // relies on them.
    glBlendFuncSeparatei(i, GLenum(b.srcRGB), GLenum(b.dstRGB), GLenum(b.srcAlpha), GLenum(b.dstAlpha));
    glBlendEquationSeparatei(i, GLenum(b.equationRGB), GLenum(b.equationAlpha));
  }
}

}  // namespace fx
