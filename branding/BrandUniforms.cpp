// The GL side of a brand pass.
#include "BrandUniforms.h"

#include <GL/glew.h>

#include "HostGLState.h"
#include "TextureUnits.h"

namespace brand {

namespace {

constexpr GLuint kAtlasUnit = fx::kBrandAtlasUnit;
constexpr GLuint kLogoUnit = fx::kBrandLogoUnit;
// The framework's mask field unit, active outside the brand pass.
constexpr GLuint kResumeUnit = fx::kMaskUnit;

// The values must stay in the order of the fields of Locations. A name the program lacks yields
// -1, which glUniform ignores, so a program built without the logo's code can be bound the same
// way.
BrandUniformBinder::Locations LookUp(uint32_t program) {
  return {program,
          glGetUniformLocation(program, "brandTex"),
          glGetUniformLocation(program, "brandLogo"),
          glGetUniformLocation(program, "brandRow"),
          glGetUniformLocation(program, "brandLines"),
          glGetUniformLocation(program, "brandLogoInfo"),
          glGetUniformLocation(program, "brandLogoPos"),
          glGetUniformLocation(program, "brandLogoTexels")};
}

// The glUniform calls write to the program in use, so `at` must hold that program's locations.
void Apply(const BrandUniformBinder::Locations& at, const BrandPassInputs& inputs) {
  using namespace ffglex::glstate;
  BindTexture(kAtlasUnit, inputs.atlasTexture);
  glUniform1i(at.tex, kAtlasUnit);
  BindTexture(kLogoUnit, inputs.logoTexture);
  glUniform1i(at.logo, kLogoUnit);
  ActiveTexture(kResumeUnit);
  // Sends all 16 rows as one array of vec4; rows past the last line go out as zeros and overwrite
  // what an earlier frame left there.
  glUniform4fv(at.row, GLsizei(inputs.rows.size()), inputs.rows[0].data());
  glUniform1i(at.lines, inputs.lines);
  glUniform4fv(at.logoInfo, 1, inputs.logoInfo.data());
  glUniform4fv(at.logoPos, 1, inputs.logoPos.data());
  glUniform2fv(at.logoTexels, 1, inputs.logoTexels.data());
}

}  // namespace

void BindBrandInputs(uint32_t program, const BrandPassInputs& inputs) { Apply(LookUp(program), inputs); }

// Finds the program by its GL name alone, so a name reused without Forget() would get the old
// program's locations.
void BrandUniformBinder::Bind(uint32_t program, const BrandPassInputs& inputs) {
  for (const Locations& at : programs_) {
    if (at.program == program) {
      Apply(at, inputs);
      return;
    }
  }
  programs_.push_back(LookUp(program));
  // Read from the vector after the push, which may have moved its elements.
  Apply(programs_.back(), inputs);
}

void UnbindBrandTextures() {
  using namespace ffglex::glstate;
  BindTexture(kAtlasUnit, 0);
  BindTexture(kLogoUnit, 0);
  ActiveTexture(kResumeUnit);
}

}  // namespace brand
