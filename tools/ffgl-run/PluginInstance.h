// One plug-in instance, from INSTANTIATE_GL to DEINSTANTIATE_GL.
#pragma once

#include "Plugin.h"

class PluginInstance {
 public:
  // INSTANTIATE_GL with the output viewport; the GL context must be current.
  PluginInstance(Plugin& plugin, const ffgl::FFGLViewportStruct& viewport);
  // Sends DEINSTANTIATE_GL when Deinstantiate was not called (error paths).
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  void* Id() const { return id_; }

  // DEINSTANTIATE_GL, checked; the GL context must be current.
  void Deinstantiate();

 private:
  Plugin& plugin_;
  void* id_;
};
