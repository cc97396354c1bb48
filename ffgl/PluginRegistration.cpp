// Plug-in registration: builds the information records once, at library load.
#include "PluginRegistration.h"

#include <cstring>

#include "Plugin.h"

namespace ffgl {

namespace {
const PluginRegistration* gCurrent = nullptr;

// Copies up to `size` bytes, stopping after the first NUL; the rest stays zero.
void CopyField(char* dst, size_t size, const char* src) {
  std::memset(dst, 0, size);
  for (size_t i = 0; src && i < size; ++i) {
    dst[i] = src[i];
    if (src[i] == '\0') break;
  }
}
}  // namespace

PluginRegistration::PluginRegistration(const PluginIdentity& id) : factory_(id.factory) {
  std::memset(&info_, 0, sizeof info_);
  info_.APIMajorVersion = id.apiMajor;
  info_.APIMinorVersion = id.apiMinor;
  CopyField(info_.PluginUniqueID, sizeof info_.PluginUniqueID, id.uniqueId);
  CopyField(info_.PluginName, sizeof info_.PluginName, id.name);
  info_.PluginType = id.type;
  std::memset(&extended_, 0, sizeof extended_);
  extended_.PluginMajorVersion = id.pluginMajor;
  extended_.PluginMinorVersion = id.pluginMinor;
  extended_.Description = id.description ? id.description : "";
  extended_.About = id.about ? id.about : "";
  gCurrent = this;
}

PluginRegistration::~PluginRegistration() {
  if (gCurrent == this) gCurrent = nullptr;
}

std::unique_ptr<ffglqs::Plugin> PluginRegistration::Create() const {
  return factory_ ? factory_() : nullptr;
}

const PluginRegistration* PluginRegistration::Current() { return gCurrent; }

}  // namespace ffgl
