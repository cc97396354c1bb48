// Text rules of shader assembly: main renaming, i_uv replacement, math-safety rewrite.
#include <gtest/gtest.h>

#include "ShaderAssembly.h"

namespace {

// Checks the shader text rewriting by comparing strings; nothing here is compiled by GL. The first
// two tests feed short snippets to a single rewrite step. The last one gives a whole effect body
// to the three assemblers and checks where the pieces land and which rewrites reach which program.
TEST(ShaderAssembly, MathSafetyRewrite) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"sqrt(x)", "fxSqrt(x)"},
      {"a = sqrt ( x );", "a = fxSqrt ( x );"},
      {"sqrt\t(x)", "fxSqrt\t(x)"},
      {"sqrt\n(x)", "sqrt\n(x)"},  // a line break between name and '(' is not rewritten
      {"inversesqrt(x)", "inversesqrt(x)"},
      {"atan(y, x)", "fxAtan(y, x)"},
      {"float pow = 1.0; pow += 2.0;", "float pow = 1.0; pow += 2.0;"},
      {"v.sqrt(x)", "v.sqrt(x)"},
      {"my_log(x) + mypow(x)", "my_log(x) + mypow(x)"},
      {"log2(x) + log(x)", "fxLog2(x) + fxLog(x)"},
      {"pow(pow(a, b), c)", "fxPow(fxPow(a, b), c)"},
      {"smoothstep(0.0, 1.0, normalize(v).x)", "fxSmoothstep(0.0, 1.0, fxNormalize(v).x)"},
      {"sqrt", "sqrt"},  // name at the very end of the text
      {"fxPow(a, b)", "fxPow(a, b)"},
  };
  // The streamed input tells which row failed, since the rows share this line, and EXPECT lets the
  // remaining rows run.
  for (const auto& c : cases) EXPECT_EQ(fx::ApplyMathSafety(c.in), c.out) << c.in;
}

TEST(ShaderAssembly, RenamesOnlyTheFirstExactMain) {
  EXPECT_EQ(fx::RenameFirstMain("void main(){x;}", "fxMainQor"), "void fxMainQor(){x;}");
  EXPECT_EQ(fx::RenameFirstMain("void main() {} void main() {}", "fxMainQor"),
            "void fxMainQor() {} void main() {}");
  // Even a space or `void` between the parentheses prevents the match, so the text comes back
  // unchanged.
  EXPECT_EQ(fx::RenameFirstMain("void main( ) {}", "fxMainQor"), "void main( ) {}");
  EXPECT_EQ(fx::RenameFirstMain("void main(void) {}", "fxMainQor"), "void main(void) {}");
}

TEST(ShaderAssembly, ProgramTextsPlaceThePieces) {
  // `my_i_uvx` holds i_uv inside a longer identifier, and main() uses it inside sqrt, so both
  // rewrites meet in one expression.
  const std::string body = "float my_i_uvx;\nvoid main() { fragColor = vec4(sqrt(i_uv.x)); }\n";
  fx::ShaderSwitches s;
  s.make3D = true;
  s.brand = true;
  const std::string main = fx::AssembleMainProgram(body, s);
  // rfind with position 0 can match only at index 0, which makes this a prefix test.
  EXPECT_EQ(main.rfind("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n"
                       "#define FX_MOTION_REVEAL 0\n#define FX_BRAND 1\n", 0), 0u);
  const size_t safety = main.find("float fxSqrt(float x) { return sqrt(max(x, 0.0)); }");
  const size_t library = main.find("// QorFX common");
  const size_t effect = main.find("void fxMainQor() { fragColor = vec4(fxSqrt(fxUV.x)); }");
  // ASSERT stops the test here, because the order comparisons below mean nothing with npos.
  ASSERT_NE(safety, std::string::npos);
  ASSERT_NE(library, std::string::npos);
  ASSERT_NE(effect, std::string::npos);
  // GLSL needs a function declared before its call, so the helpers must precede the effect that
  // calls fxSqrt.
  EXPECT_LT(safety, library);
  EXPECT_LT(library, effect);
  EXPECT_NE(main.find("float my_fxUVx;"), std::string::npos);  // textual, inside identifiers too
  EXPECT_EQ(main.find("i_uv.x"), std::string::npos);

  const std::string pre = fx::AssemblePreProgram(body);
  EXPECT_EQ(pre.rfind("#define FX_PRE 1\n", 0), 0u);
  // The pre program gets the math rewrite but keeps i_uv, and its main receives a different name.
  EXPECT_NE(pre.find("void fxUnusedMainQor() { fragColor = vec4(fxSqrt(i_uv.x)); }"), std::string::npos);
  EXPECT_NE(pre.find("float my_i_uvx;"), std::string::npos);
  EXPECT_EQ(pre.find("FX_GENERIC_INERTIA"), std::string::npos);
  EXPECT_EQ(fx::AssembleStateProgram(body).rfind("#define FX_STATE 1\n", 0), 0u);
}

}  // namespace
