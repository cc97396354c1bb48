// Test host: a headless GL context shared by the whole test process, and raw plugMain calls
// into a plug-in module loaded by path, as a real host makes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PluginLibrary.h"
#include "ffgl/FFGLTypes.h"

namespace testhost {

// Makes the process-wide headless GL context current (created on first use, GL loaded).
void EnsureGLContext();

class Module {
 public:
  explicit Module(const std::string& path);

  ffgl::FFMixed Call(uint32_t code, ffgl::FFMixed input, void* instance = nullptr) const;
  uint32_t CallValue(uint32_t code, uint32_t value, void* instance = nullptr) const;
  uint32_t CallPtr(uint32_t code, const void* pointer, void* instance = nullptr) const;
  const char* CallText(uint32_t code, uint32_t value, void* instance = nullptr) const;
  // The index of the parameter named `name`; the parameter count when there is none.
  uint32_t ParameterIndex(const std::string& name) const;

 private:
  using PlugMain = ffgl::FFMixed (*)(uint32_t, ffgl::FFMixed, void*);
  std::unique_ptr<PluginLibrary> library_;
  PlugMain plugMain_ = nullptr;
};

// Waits until no background loader thread of the plug-in runs (its worker is named "qor-loader"
// and ends once its queue is empty), at most `seconds`; false on time-out. Tests whose picture
// holds a logo call it after each frame, so the decode lands in the same frame on every run
// however long the busy machine keeps the idle-priority worker from running.
bool WaitForBackgroundLoads(double seconds = 30.0);

// The shipped plug-in module, loaded once per test process.
const Module& PinpointBox();

// An RGBA8 texture and a framebuffer of one size, released on destruction.
struct Image {
  Image(int width, int height, const uint8_t* pixels = nullptr);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // Reads the framebuffer back, bottom row first.
  std::vector<uint8_t> Read() const;
  uint32_t texture = 0;
  uint32_t fbo = 0;
  int width, height;
};

}  // namespace testhost
