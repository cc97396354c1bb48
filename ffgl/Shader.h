// Shader object: compiles and links a GL program through the process-wide program cache, and
// sets uniforms by name with cached locations.
//   --- Compile(vertex, fragment) or Compile(vertex, geometry, fragment, varyings)
//   --- Use(); Set("name", value) ...
//   --- Release() before the GL context goes away (destructors make no GL calls)
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ProgramCache.h"

namespace ffglex {

class Shader {
 public:
  Shader() = default;
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  bool Compile(const std::string& vertex, const std::string& fragment);
  // Transform-feedback varyings, when given, are captured interleaved.
  bool Compile(const std::string& vertex, const std::string& geometry, const std::string& fragment,
               const std::vector<std::string>& varyings);
  void Release();

  uint32_t GetGLID() const { return program_; }
  bool IsReady() const { return program_ != 0; }
  void Use() const;

  int32_t Location(const std::string& name);
  void Set(const std::string& name, float v);
  void Set(const std::string& name, float x, float y);
  void Set(const std::string& name, float x, float y, float z, float w);
  void Set(const std::string& name, int v);

 private:
  uint32_t program_ = 0;
  ProgramCache::Entry* entry_ = nullptr;
  std::unordered_map<std::string, int32_t> locations_;
};

// Writes a compile or link failure as one line to the debugger output and standard output.
void LogShaderError(const std::string& prefix, const std::string& log);

}  // namespace ffglex
