// GLContext on Linux: EGL on Mesa's surfaceless platform, no window and no display server.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "GLContext.h"
#include "GLFunctions.h"

namespace {

// Creates an OpenGL context through EGL without a window and hands it out as an owning object.
// Creation goes from display to config to context, makes the context current and then loads the GL
// functions, which need it current. The holder keeps display and context and undoes these steps in
// its destructor: it releases the context, destroys it and terminates the display last, because
// the earlier calls still need it.
class EGLContextHolder : public GLContext {
 public:
  EGLContextHolder(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
  ~EGLContextHolder() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglTerminate(display_);
  }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

// eglGetError returns the latest error and resets it, so this must directly follow the failing
// call. EGL_BAD_ALLOC, for example, prints as 0x3003.
[[noreturn]] void Fail(const std::string& what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  throw std::runtime_error("EGL: " + what + " failed (error " + code + ")");
}

}  // namespace

std::unique_ptr<GLContext> GLContext::CreateHeadless() {
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) Fail("eglGetPlatformDisplay(surfaceless)");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) Fail("eglInitialize");
  // EGL's default API is OpenGL ES; without this bind, eglCreateContext would not create a desktop
  // GL context.
  if (!eglBindAPI(EGL_OPENGL_API)) Fail("eglBindAPI(OpenGL)");

  // No surface is ever created, so any surface type will do.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  // eglChooseConfig can succeed with no match, hence the separate test of the count.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &configCount) || configCount < 1) {
    Fail("eglChooseConfig");
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                   4,
                                   EGL_CONTEXT_MINOR_VERSION,
                                   1,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                   EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) Fail("eglCreateContext(OpenGL 4.1 core)");
  // The holder takes ownership before the next calls, so a throw from either one still runs its
  // destructor.
  auto holder = std::make_unique<EGLContextHolder>(display, context);
  // With no surface there is no default framebuffer to draw to; rendering has to target
  // framebuffer objects.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) Fail("eglMakeCurrent");
  LoadGLFunctions();
  return holder;
}
