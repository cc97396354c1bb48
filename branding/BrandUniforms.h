// The GL side of a brand pass: binding the caption atlas and the logo on the framework's brand
// units and setting the brand uniforms of the effect program, then unbinding both units after the
// draw.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace brand {

struct BrandPassInputs {
  uint32_t atlasTexture = 0;
  uint32_t logoTexture = 0;  // 0: no logo entry, unit 13 gets no texture
  std::array<std::array<float, 4>, 16> rows{};
  int lines = 0;
  std::array<float, 4> logoInfo{};              // loaded, aspect, placement, opacity
  std::array<float, 4> logoPos{};               // Logo_X, Logo_Y, Logo_Size, texture height
  std::array<float, 2> logoTexels{1.0f, 1.0f};  // the logo's width and height in texels
};

// Binds both textures, sets `brandTex`, `brandLogo`, `brandRow`, `brandLines`, `brandLogoInfo`,
// `brandLogoPos` and `brandLogoTexels` on the bound `program` (locations looked up by name);
// leaves unit 1 active.
void BindBrandInputs(uint32_t program, const BrandPassInputs& inputs);

// The same with the locations looked up once per program: a program's uniform locations never
// change while it exists. Forget() when the programs are released (their names may be reused).
class BrandUniformBinder {
 public:
  void Bind(uint32_t program, const BrandPassInputs& inputs);
  void Forget() { programs_.clear(); }

  struct Locations {
    uint32_t program;
    int32_t tex, logo, row, lines, logoInfo, logoPos, logoTexels;
  };

 private:
  std::vector<Locations> programs_;
};

// Binds no texture on the two brand units, then leaves the mask field's unit active.
void UnbindBrandTextures();

}  // namespace brand
