// GLContext on Windows: a hidden window and WGL. A legacy dummy context is made first because
// wglCreateContextAttribsARB, needed for a core profile, is only reachable through a current context.
#include <GL/glew.h>
#include <GL/wglew.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "GLContext.h"
#include "GLFunctions.h"

namespace {

// Builds a core-profile context on a window that stays hidden. The constructor registers the
// class, creates the window, sets a pixel format, uses a temporary context to fetch the creation
// function, and leaves the final context current. CreateHeadless then loads the GL functions,
// which depend on that current context. The destructor takes everything down in reverse order.
const wchar_t kWindowClass[] = L"ffgl-run-gl";

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("WGL: " + what + " failed (error " + std::to_string(GetLastError()) + ")");
}

// Registering a class name that is already registered fails, so only one of these objects can
// exist in the process at a time; the destructor frees the name for the next one.
class WGLContext : public GLContext {
 public:
  WGLContext() {
    WNDCLASSW windowClass = {};
    // Gives the window a device context of its own, which keeps its pixel format for as long as
    // the window lives.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass)) Fail("RegisterClass");
    // Never shown: the window only provides a device context with a GL pixel format.
    window_ = CreateWindowExW(0, kWindowClass, L"ffgl-run", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
    if (!window_) Fail("CreateWindow");
    dc_ = GetDC(window_);
    if (!dc_) Fail("GetDC");

    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    const int formatIndex = ChoosePixelFormat(dc_, &format);
    if (formatIndex == 0) Fail("ChoosePixelFormat");
    // A window's pixel format can be set only once, so the dummy and the final context share this
    // one.
    if (!SetPixelFormat(dc_, formatIndex, &format)) Fail("SetPixelFormat");

    HGLRC dummy = wglCreateContext(dc_);
    if (!dummy) Fail("wglCreateContext");
    if (!wglMakeCurrent(dc_, dummy)) {
      wglDeleteContext(dummy);
      Fail("wglMakeCurrent(dummy)");
    }
    // Through void(*)(), the generic function pointer type, as PROC's signature does not match.
    auto createContextAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglCreateContextAttribsARB")));
    const int attribs[] = {
        WGL_CONTEXT_MAJOR_VERSION_ARB,    4, WGL_CONTEXT_MINOR_VERSION_ARB, 1, WGL_CONTEXT_PROFILE_MASK_ARB,
        WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
    // A missing function and a failed creation both leave null here and are reported only after
    // the dummy has been deleted, so neither path leaks it.
    context_ = createContextAttribs ? createContextAttribs(dc_, nullptr, attribs) : nullptr;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(dummy);
    if (!createContextAttribs) Fail("wglGetProcAddress(wglCreateContextAttribsARB)");
    if (!context_) Fail("wglCreateContextAttribsARB(OpenGL 4.1 core)");
    if (!wglMakeCurrent(dc_, context_)) Fail("wglMakeCurrent");
  }

  // The order matters: the context is released before it is deleted, the device context goes back
  // while its window still exists, and the class can be unregistered only once its window is gone.
  ~WGLContext() override {
    wglMakeCurrent(nullptr, nullptr);
    if (context_) wglDeleteContext(context_);
    if (dc_) ReleaseDC(window_, dc_);
    if (window_) DestroyWindow(window_);
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
  }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  HGLRC context_ = nullptr;
};

}  // namespace

std::unique_ptr<GLContext> GLContext::CreateHeadless() {
  // The constructor returns with the context current, as the loader needs. If loading throws, the
  // unique_ptr destroys the context.
  auto context = std::make_unique<WGLContext>();
  LoadGLFunctions();
  return context;
}
