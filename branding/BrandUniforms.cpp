// The GL side of a brand pass.
#include "BrandUniforms.h"

#include <GL/glew.h>

#include "HostGLState.h"

namespace brand {

namespace {

constexpr GLuint kAtlasUnit = 14;
constexpr GLuint kLogoUnit = 13;
// The framework's mask field unit, active outside the brand pass.
constexpr GLuint kResumeUnit = 1;

}  // namespace

void BindBrandInputs(uint32_t program, const BrandPassInputs& inputs) {
  using namespace ffglex::glstate;
  BindTexture(kAtlasUnit, inputs.atlasTexture);
  glUniform1i(glGetUniformLocation(program, "brandTex"), kAtlasUnit);
  BindTexture(kLogoUnit, inputs.logoTexture);
  glUniform1i(glGetUniformLocation(program, "brandLogo"), kLogoUnit);
  ActiveTexture(kResumeUnit);

  glUniform4fv(glGetUniformLocation(program, "brandRow"), GLsizei(inputs.rows.size()), inputs.rows[0].data());
  glUniform1i(glGetUniformLocation(program, "brandLines"), inputs.lines);
  glUniform4fv(glGetUniformLocation(program, "brandLogoInfo"), 1, inputs.logoInfo.data());
  glUniform4fv(glGetUniformLocation(program, "brandLogoPos"), 1, inputs.logoPos.data());
}

void UnbindBrandTextures() {
  using namespace ffglex::glstate;
  BindTexture(kAtlasUnit, 0);
  BindTexture(kLogoUnit, 0);
  ActiveTexture(kResumeUnit);
}

}  // namespace brand
