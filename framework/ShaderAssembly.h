// Shader assembly: turns an effect's fragment body into the complete texts of the main, PRE and
// STATE programs and the shading fields' program (renamed main, i_uv replacement, switch block, safety
// definitions, shared library, wrapper main) and applies the math-safety rewrite. Plain text functions.
#pragma once

#include <string>

namespace fx {

struct ShaderSwitches {
  bool genericInertia = false;
  bool make3D = false;
  bool motionReveal = false;
  bool brand = false;
};

// Replaces the first "void main()" by "void <name>()"; later ones stay.
std::string RenameFirstMain(std::string body, const std::string& name);
// Replaces every occurrence of `from` by `to`, scanning left to right.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
// Rewrites calls of smoothstep, normalize, sqrt, pow, atan, log2, log to their fx versions.
std::string ApplyMathSafety(std::string text);

// Complete program texts (the kit prepends its header and the parameter uniforms).
std::string AssembleMainProgram(const std::string& body, const ShaderSwitches& switches);
std::string AssemblePreProgram(const std::string& body);
std::string AssembleStateProgram(const std::string& body);
// The shading fields' program (the shared library and its own main, no effect body): the studio
// treatment's terms, or with `studio` false the volume shading's.
std::string AssembleShadingProgram(bool studio);

}  // namespace fx
