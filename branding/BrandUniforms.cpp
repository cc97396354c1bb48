// The GL side of a brand pass.
#include "BrandUniforms.h"

#include <GL/glew.h>

namespace brand {

namespace {

constexpr GLint kAtlasUnit = 14;
constexpr GLint kLogoUnit = 13;
// The framework's mask field unit, active outside the brand pass.
constexpr GLint kResumeUnit = 1;

}  // namespace

void BindBrandInputs(uint32_t program, const BrandPassInputs& inputs) {
  glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
  glBindTexture(GL_TEXTURE_2D, inputs.atlasTexture);
  glUniform1i(glGetUniformLocation(program, "brandTex"), kAtlasUnit);
  glActiveTexture(GL_TEXTURE0 + kLogoUnit);
  glBindTexture(GL_TEXTURE_2D, inputs.logoTexture);
  glUniform1i(glGetUniformLocation(program, "brandLogo"), kLogoUnit);
  glActiveTexture(GL_TEXTURE0 + kResumeUnit);

  glUniform4fv(glGetUniformLocation(program, "brandRow"), GLsizei(inputs.rows.size()), inputs.rows[0].data());
  glUniform1i(glGetUniformLocation(program, "brandLines"), inputs.lines);
  glUniform4fv(glGetUniformLocation(program, "brandLogoInfo"), 1, inputs.logoInfo.data());
  glUniform4fv(glGetUniformLocation(program, "brandLogoPos"), 1, inputs.logoPos.data());
}

void UnbindBrandTextures() {
  glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0 + kLogoUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0 + kResumeUnit);
}

}  // namespace brand
