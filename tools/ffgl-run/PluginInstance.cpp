// Plug-in instance lifetime.
#include "PluginInstance.h"

// Ties one plug-in instance to an object's lifetime; Deinstantiate clears id_ before its checked
// call, so the destructor does not release the instance again if that throws.
PluginInstance::PluginInstance(Plugin& plugin, const ffgl::FFGLViewportStruct& viewport)
    : plugin_(plugin),
      id_(plugin.CallForPointer(ffgl::FF_INSTANTIATE_GL, MixedPointer(&viewport), nullptr)) {}

PluginInstance::~PluginInstance() {
  if (id_) plugin_.Call(ffgl::FF_DEINSTANTIATE_GL, MixedUInt(0), id_);
}

void PluginInstance::Deinstantiate() {
  void* id = id_;
  id_ = nullptr;
  plugin_.CallForSuccess(ffgl::FF_DEINSTANTIATE_GL, MixedUInt(0), id);
}
