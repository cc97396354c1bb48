// The plug-in's registration with the kit: its information records and its factory. A plug-in
// module defines one static PluginRegistration; the dispatcher reads it.
#pragma once

#include <memory>

#include "FFGLTypes.h"

namespace ffglqs {
class Plugin;
}

namespace ffgl {

using PluginFactory = std::unique_ptr<ffglqs::Plugin> (*)();

struct PluginIdentity {
  PluginFactory factory;
  const char* uniqueId;  // up to 4 bytes are used
  const char* name;      // up to 16 bytes are used
  uint32_t apiMajor, apiMinor;
  uint32_t pluginMajor, pluginMinor;
  uint32_t type;
  const char* description;
  const char* about;
};

class PluginRegistration {
 public:
  explicit PluginRegistration(const PluginIdentity& identity);
  ~PluginRegistration();

  const PluginInfoStruct& Info() const { return info_; }
  const PluginExtendedInfoStruct& ExtendedInfo() const { return extended_; }
  std::unique_ptr<ffglqs::Plugin> Create() const;

  // The registration of this module, or null when none was made.
  static const PluginRegistration* Current();

 private:
  PluginInfoStruct info_;
  PluginExtendedInfoStruct extended_;
  PluginFactory factory_;
};

// Factory helper: `&MakePlugin<MyEffect>`.
template <class T>
std::unique_ptr<ffglqs::Plugin> MakePlugin() {
  return std::make_unique<T>();
}

}  // namespace ffgl
