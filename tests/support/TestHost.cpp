// Test host.
#include "TestHost.h"

#include <GL/glew.h>
#include <dirent.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "GLContext.h"

namespace testhost {

// Gives tests a headless GL context, plug-in modules to call and images to draw into and read
// back. Module sends each typed helper through Call to the plugMain entry point, and its name
// lookup is built on those helpers. A context must be current before an Image is made, read or
// destroyed, since all three issue GL calls. The context and the shipped module sit in static
// locals, so later calls reuse them.
void EnsureGLContext() {
  // Kept for the life of the process: tearing the driver down at exit only hides its
  // allocations from the leak checker's symbolizer.
  static GLContext* context = GLContext::CreateHeadless().release();
  (void)context;
}

namespace {

// Reads thread names from /proc, so this works on Linux only. A thread that ends between the
// listing and the read just fails getline and counts as gone.
bool LoaderThreadRuns() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return false;
  bool found = false;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "qor-loader") found = true;
  }
  closedir(tasks);
  return found;
}

}  // namespace

bool WaitForBackgroundLoads(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The threads are checked before the clock, so even zero seconds gives true when no loader runs.
  while (LoaderThreadRuns()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

Module::Module(const std::string& path) : library_(PluginLibrary::Open(path)) {
  plugMain_ = reinterpret_cast<PlugMain>(library_->Symbol("plugMain"));
  if (!plugMain_) throw std::runtime_error("no plugMain in " + path);
}

ffgl::FFMixed Module::Call(uint32_t code, ffgl::FFMixed input, void* instance) const {
  return plugMain_(code, input, instance);
}

uint32_t Module::CallValue(uint32_t code, uint32_t value, void* instance) const {
  ffgl::FFMixed in;
  // The integer fills only the low part of a 64-bit pointer in the union, so the rest is cleared
  // first.
  in.PointerValue = nullptr;
  in.UIntValue = value;
  return Call(code, in, instance).UIntValue;
}

uint32_t Module::CallPtr(uint32_t code, const void* pointer, void* instance) const {
  ffgl::FFMixed in;
  in.PointerValue = const_cast<void*>(pointer);
  return Call(code, in, instance).UIntValue;
}

const char* Module::CallText(uint32_t code, uint32_t value, void* instance) const {
  ffgl::FFMixed in;
  in.PointerValue = nullptr;
  in.UIntValue = value;
  return static_cast<const char*>(Call(code, in, instance).PointerValue);
}

uint32_t Module::ParameterIndex(const std::string& name) const {
  const uint32_t count = CallValue(ffgl::FF_GET_NUM_PARAMETERS, 0);
  // The match is exact, case included, and the first of two equal names wins.
  for (uint32_t i = 0; i < count; ++i)
    if (name == CallText(ffgl::FF_GET_PARAMETER_NAME, i)) return i;
  return count;
}

const Module& PinpointBox() {
  static Module module(QOR_PLUGIN_PATH);
  return module;
}

Image::Image(int w, int h, const uint8_t* pixels) : width(w), height(h) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // There are no mipmaps, and GL's default minifying filter would leave the texture incomplete for
  // sampling.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image::~Image() {
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &texture);
}

std::vector<uint8_t> Image::Read() const {
  std::vector<uint8_t> px(size_t(width) * height * 4);
  // Only the read binding changes, so the current draw target stays bound.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return px;
}

}  // namespace testhost
