// A loaded shared library (the plug-in) and its exported symbols.
#pragma once

#include <memory>
#include <string>

class PluginLibrary {
 public:
  // Loads the library at a UTF-8 path; throws std::runtime_error with the loader's reason.
  static std::unique_ptr<PluginLibrary> Open(const std::string& path);

  virtual ~PluginLibrary() = default;

  // The address of an exported symbol, or null when the library does not export it.
  virtual void* Symbol(const char* name) const = 0;
};
