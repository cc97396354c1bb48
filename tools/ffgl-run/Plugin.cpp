// Loading an FFGL plug-in and calling plugMain with result checks.
#include "Plugin.h"

#include <cstdio>
#include <stdexcept>

#include "FFGLNames.h"
#include "Status.h"

namespace {

using LogFunction = void (*)(const char*);
using SetLogCallbackFunction = void (*)(LogFunction);

// Loads a plug-in library and sends each plugMain call through Plugin::Call. The constructor
// resolves the entry point and installs LogFromPlugin; Initialise then reads the info and starts
// the plug-in. The CallFor methods check the reply in their own way and report failure through
// CallFailed, which always throws. initialised_ records whether the destructor still has to send
// FF_DEINITIALISE.
void LogFromPlugin(const char* text) {
  std::string line = text ? text : "";
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  status::Line("plug-in: " + line);
}

[[noreturn]] void CallFailed(uint32_t code, const std::string& context, const std::string& detail) {
  std::string message = FunctionName(code) + " failed";
  if (!context.empty()) message += " " + context;
  if (!detail.empty()) message += " (" + detail + ")";
  throw std::runtime_error(message);
}

}  // namespace

ffgl::FFMixed MixedUInt(uint32_t value) {
  ffgl::FFMixed mixed;
  // UIntValue covers just part of the union on 64-bit systems, so the pointer is cleared first to
  // leave no stray bits in the rest.
  mixed.PointerValue = nullptr;
  mixed.UIntValue = value;
  return mixed;
}

ffgl::FFMixed MixedPointer(const void* pointer) {
  ffgl::FFMixed mixed;
  // The cast lets one helper serve const inputs as well as query structs that the plug-in fills
  // in.
  mixed.PointerValue = const_cast<void*>(pointer);
  return mixed;
}

Plugin::Plugin(const std::string& path) : library_(PluginLibrary::Open(path)) {
  plugMain_ = reinterpret_cast<PlugMain>(library_->Symbol("plugMain"));
  if (!plugMain_) throw std::runtime_error("'" + path + "' does not export plugMain");
  // The callback is optional, and it is installed before the first plugMain call so that messages
  // from initialisation are shown too.
  if (auto setLog = reinterpret_cast<SetLogCallbackFunction>(library_->Symbol("SetLogCallback"))) {
    setLog(LogFromPlugin);
  }
}

Plugin::~Plugin() {
  // The unchecked call is used because an exception leaving a destructor would end the program.
  // library_ is destroyed after this body, so the plug-in's code is still loaded here.
  if (initialised_) Call(ffgl::FF_DEINITIALISE, MixedUInt(0), nullptr);
}

void Plugin::Initialise() {
  const auto* info =
      static_cast<const ffgl::PluginInfoStruct*>(CallForPointer(ffgl::FF_GET_INFO, MixedUInt(0), nullptr));
  // A copy is kept, so Info() does not depend on the plug-in's own memory.
  info_ = *info;
  if (info_.APIMajorVersion < 2) {
    throw std::runtime_error("the plug-in speaks FFGL " + std::to_string(info_.APIMajorVersion) + "." +
                             std::to_string(info_.APIMinorVersion) + "; FFGL 2.0 or newer is needed");
  }
  CallForSuccess(ffgl::FF_INITIALISE_V2, MixedUInt(0), nullptr);
  // Set only after success, so a plug-in that failed to initialise is not sent FF_DEINITIALISE.
  initialised_ = true;
}

void Plugin::Deinitialise() {
  // Cleared before the call: if the call throws, the destructor does not send FF_DEINITIALISE a
  // second time.
  initialised_ = false;
  CallForSuccess(ffgl::FF_DEINITIALISE, MixedUInt(0), nullptr);
}

ffgl::FFMixed Plugin::Call(uint32_t code, ffgl::FFMixed input, void* instance) {
  return plugMain_(code, input, instance);
}

void Plugin::CallForSuccess(uint32_t code, ffgl::FFMixed input, void* instance, const std::string& context) {
  const uint32_t result = Call(code, input, instance).UIntValue;
  if (result == ffgl::FF_SUCCESS) return;
  char detail[32];
  std::snprintf(detail, sizeof detail, "returned 0x%08X", result);
  // FF_FAIL is the ordinary failure reply and adds no detail; an unexpected code is shown in hex.
  CallFailed(code, context, result == ffgl::FF_FAIL ? "" : detail);
}

uint32_t Plugin::CallForValue(uint32_t code, ffgl::FFMixed input, void* instance,
                              const std::string& context) {
  const uint32_t result = Call(code, input, instance).UIntValue;
  // Other values are handed back as data, so a count of zero is a valid answer.
  if (result == ffgl::FF_FAIL) CallFailed(code, context, "");
  return result;
}

void* Plugin::CallForPointer(uint32_t code, ffgl::FFMixed input, void* instance, const std::string& context) {
  void* result = Call(code, input, instance).PointerValue;
  // A failed pointer call zeroes the pointer and then sets the low half to FF_FAIL.
  if (!result || reinterpret_cast<uintptr_t>(result) == ffgl::FF_FAIL) {
    CallFailed(code, context, result ? "" : "returned null");
  }
  return result;
}
