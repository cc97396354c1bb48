// A loaded FFGL plug-in: its library, its plugMain entry point and checked calls into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PluginLibrary.h"
#include "ffgl/FFGLTypes.h"

// Inputs for plugMain: a scalar with the upper half zeroed, or a pointer.
ffgl::FFMixed MixedUInt(uint32_t value);
ffgl::FFMixed MixedPointer(const void* pointer);

class Plugin {
 public:
  // Loads the library, finds plugMain and hands SetLogCallback (when exported) a function that
  // prints the plug-in's log lines to stderr. Throws std::runtime_error on failure.
  explicit Plugin(const std::string& path);
  // Sends DEINITIALISE when Initialise succeeded and Deinitialise was not called (error paths).
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // GET_INFO (rejecting API major versions below 2), then INITIALISE_V2.
  void Initialise();
  void Deinitialise();

  // Valid after Initialise.
  const ffgl::PluginInfoStruct& Info() const { return info_; }

  // The unchecked call, for clean-up on error paths.
  ffgl::FFMixed Call(uint32_t code, ffgl::FFMixed input, void* instance);

  // Checked calls. Each throws std::runtime_error reading "<CALL> failed <context>" when the
  // plug-in reports failure. Success calls expect FF_SUCCESS; value calls (counts, codes, float
  // bits) treat FF_FAIL as failure; pointer calls treat null and FF_FAIL as failure.
  void CallForSuccess(uint32_t code, ffgl::FFMixed input, void* instance,
                      const std::string& context = std::string());
  uint32_t CallForValue(uint32_t code, ffgl::FFMixed input, void* instance,
                        const std::string& context = std::string());
  void* CallForPointer(uint32_t code, ffgl::FFMixed input, void* instance,
                       const std::string& context = std::string());

 private:
  using PlugMain = ffgl::FFMixed (*)(uint32_t, ffgl::FFMixed, void*);

  std::unique_ptr<PluginLibrary> library_;
  PlugMain plugMain_ = nullptr;
  ffgl::PluginInfoStruct info_ = {};
  bool initialised_ = false;
};
