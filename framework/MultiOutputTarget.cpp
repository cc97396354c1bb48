// Multi-output render target.
#include "MultiOutputTarget.h"

#include "HostGLState.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"

namespace fx {

template <int N>
bool MultiOutputTarget<N>::Initialise(GLsizei width, GLsizei height, GLenum internalFormat, GLenum filter) {
  // A second call without Release would overwrite the texture names still held, so it is refused.
  if (fbo_ != 0 || width <= 0 || height <= 0) return false;
  glGenTextures(N, textures_);
  for (GLuint texture : textures_) {
    ffglex::ScopedSamplerActivation bind(0, texture);
    ffglex::glstate::ScopedUnpackDefaults unpack(4);
    // The null pointer reserves storage without filling it: the contents are undefined until a
    // pass draws or clears them.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    ffglex::SetSingleLevelParameters(filter);
  }
  fbo_ = ffglex::MakeColourFramebuffer(textures_, N);
  if (!fbo_) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

template <int N>
void MultiOutputTarget<N>::Release() {
  ffglex::glstate::DeleteFramebuffer(fbo_);
  for (GLuint& texture : textures_) ffglex::glstate::DeleteTexture(texture);
  width_ = height_ = 0;
}

// The member bodies live in this source file, so each N in use needs an instantiation here;
// another N would compile elsewhere but fail to link.
template class MultiOutputTarget<2>;
template class MultiOutputTarget<3>;
template class MultiOutputTarget<4>;

}  // namespace fx
