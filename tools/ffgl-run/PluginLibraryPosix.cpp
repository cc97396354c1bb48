// PluginLibrary on POSIX systems, through dlopen.
#include <dlfcn.h>

#include <stdexcept>

#include "PluginLibrary.h"

namespace {

class PosixLibrary : public PluginLibrary {
 public:
  explicit PosixLibrary(void* handle) : handle_(handle) {}
  ~PosixLibrary() override { dlclose(handle_); }

  void* Symbol(const char* name) const override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path) {
  // A name without a slash would be searched on the library path, not in the working directory.
  // The module stays mapped until the process ends, so sanitizer reports and stack traces of the
  // plug-in stay readable and what it keeps until unload is not reported as lost.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) throw std::runtime_error("cannot load plug-in '" + path + "': " + dlerror());
  return std::make_unique<PosixLibrary>(handle);
}
