// Shader assembly.
#include "ShaderAssembly.h"

#include <cctype>

namespace fxsrc {
// Builds GLSL program texts by joining string constants that are linked in. An effect body first
// has its own main renamed, so the main appended after it becomes the entry point, and the shared
// library goes in front because the body may call it. The joined text then passes through the math
// rewrite. The defines and the safety text are put in front only after that, so math calls inside
// the safety text keep their built-in names.
extern const char safety[];
extern const char common[];
extern const char common_physics[];
extern const char studio3d[];
extern const char overlay_tiles[];
extern const char wrapper_main[];
extern const char pre_main[];
extern const char state_main[];
extern const char shading_field[];
}  // namespace fxsrc

namespace brandsrc {
extern const char brand[];
}  // namespace brandsrc

namespace fx {

namespace {

// The cast matters: std::isalnum is undefined for a negative char, which a non-ASCII byte in a
// shader comment can be.
bool IsIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
}

// Rewrites every call of `name` (not preceded by an identifier character or '.', followed by
// optional spaces or tabs and then '(') to `replacement`.
void RewriteCalls(std::string& text, const std::string& name, const std::string& replacement) {
  size_t pos = text.find(name);
  while (pos != std::string::npos) {
    // A name that ends a longer one is left alone: in `inversesqrt(x)` the character before `sqrt`
    // is `e`, so the call stays as it is.
    const bool counts = pos == 0 || !IsIdentifierChar(text[pos - 1]);
    if (counts && pos + name.size() < text.size()) {
      size_t next = pos + name.size();
      while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
      if (next < text.size() && text[next] == '(') {
        text.replace(pos, name.size(), replacement);
        // Leaves pos on the last character of the inserted name, so the search below resumes just
        // behind it and cannot match inside the replacement.
        pos += replacement.size() - 1;
      }
    }
    pos = text.find(name, pos + 1);
  }
}

// Switches are written out as 0 or 1 instead of being left undefined when off, so the shader text
// can test them with a plain #if.
std::string SwitchBlock(const ShaderSwitches& s) {
  auto def = [](const char* name, bool on) {
    return std::string("#define ") + name + (on ? " 1\n" : " 0\n");
  };
  // FX_PASS and FX_STUDIO_ON select a variant of the main program; a text built without a
  // variant prefix is the whole frame with the studio light compiled in.
  return def("FX_GENERIC_INERTIA", s.genericInertia) + def("FX_MAKE_3D", s.make3D) +
         def("FX_MOTION_REVEAL", s.motionReveal) + def("FX_BRAND", s.brand) +
         "#ifndef FX_PASS\n#define FX_PASS 0\n#endif\n#ifndef FX_STUDIO_ON\n#define FX_STUDIO_ON 1\n#endif\n" +
         "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\nuniform sampler2D inertiaField;\n"
         "uniform float fxInertiaPre;\n";
}

std::string PassBlock(const char* define) {
  return std::string("#define ") + define + " 1\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n";
}

// The shared library in its required order: each function follows everything it calls.
std::string SharedLibraryText() {
  return std::string(fxsrc::common) + fxsrc::common_physics + fxsrc::studio3d + brandsrc::brand;
}

// Unlike the main program, the body keeps its i_uv here; its renamed main stays in the text as an
// ordinary function beside the appended one.
std::string AssembleOptionalPass(const std::string& body, const char* define, const char* passMain) {
  const std::string edited = RenameFirstMain(body, "fxUnusedMainQor");
  const std::string joined = SharedLibraryText() + edited + passMain;
  return PassBlock(define) + fxsrc::safety + ApplyMathSafety(joined);
}

}  // namespace

std::string RenameFirstMain(std::string body, const std::string& name) {
  static const std::string kMain = "void main()";
  const size_t pos = body.find(kMain);
  // The match is on the exact spelling: a body with `void main(void)` comes back unchanged.
  if (pos != std::string::npos) body.replace(pos, kMain.size(), "void " + name + "()");
  return body;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty search text matches at every position, so the loop below would never end.
  if (from.empty()) return text;
  size_t pos = text.find(from);
  while (pos != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Resuming behind the inserted text keeps a `to` that contains `from` from being replaced
    // again without end.
    pos = text.find(from, pos + to.size());
  }
  return text;
}

std::string ApplyMathSafety(std::string text) {
  static const char* const kTable[][2] = {
      {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"sqrt", "fxSqrt"},
      {"pow", "fxPow"},               {"atan", "fxAtan"},           {"log2", "fxLog2"},
      {"log", "fxLog"},
  };
  // The rows do not disturb one another: `log` finds no call in `log2(x)` because a `2` follows
  // it, and the new names have a capital after `fx`, so `sqrt` is not found again in `fxSqrt`.
  for (const auto& row : kTable) RewriteCalls(text, row[0], row[1]);
  return text;
}

std::string AssembleMainProgram(const std::string& body, const ShaderSwitches& switches) {
  // i_uv becomes fxUV, the writable global that SwitchBlock declares.
  const std::string edited = ReplaceAll(RenameFirstMain(body, "fxMainQor"), "i_uv", "fxUV");
  const std::string joined = SharedLibraryText() + fxsrc::overlay_tiles + edited + fxsrc::wrapper_main;
  return SwitchBlock(switches) + fxsrc::safety + ApplyMathSafety(joined);
}

std::string AssemblePreProgram(const std::string& body) {
  return AssembleOptionalPass(body, "FX_PRE", fxsrc::pre_main);
}

std::string AssembleStateProgram(const std::string& body) {
  return AssembleOptionalPass(body, "FX_STATE", fxsrc::state_main);
}

std::string AssembleShadingProgram(bool studio) {
  const std::string joined = SharedLibraryText() + fxsrc::shading_field;
  // Drawn at the field's size: the library reads the fields at whole texels.
  return PassBlock("FX_SHADING") + "#define FX_FIELD_TEXEL_CENTRES 1\n#define FX_SHADING_STUDIO " +
         (studio ? "1\n" : "0\n") + fxsrc::safety + ApplyMathSafety(joined);
}

}  // namespace fx
