// Main program variants.
#include "MainProgramVariants.h"

namespace fx {

namespace {
// A switch is on while its parameter is above this.
constexpr float kSwitchOn = 0.001f;
}  // namespace

// A switch's bit in every `on` mask is its position in the order of these calls, so the order must
// not change once programs are compiled. A call past kMaxSwitches adds nothing.
void MainProgramVariants::AddSwitch(std::string macro, std::string parameter, bool confined) {
  if (int(switches_.size()) >= kMaxSwitches) return;
  // Taken before the push, the size is the new switch's own index: a confined third switch sets
  // bit 2, value 4.
  if (confined) confined_ |= 1u << switches_.size();
  switches_.push_back({std::move(macro), std::move(parameter)});
}

// Every switch gets a define, 0 or 1, in bit order. With two switches and `on` = 2 the first macro
// is 0 and the second 1.
std::string MainProgramVariants::Prefix(int pass, unsigned on) const {
  std::string text = "#define FX_PASS " + std::to_string(pass) + "\n";
  for (size_t i = 0; i < switches_.size(); ++i)
    text += "#define " + switches_[i].macro + ((on >> i) & 1u ? " 1\n" : " 0\n");
  return text;
}

// Any failed build releases everything compiled so far and returns false, so Select then gives an
// empty list. `kitProgram` is kept by pointer and must outlive the table.
bool MainProgramVariants::Compile(const std::string& vertex,
                                  const std::function<std::string(const std::string&)>& build,
                                  const std::string& mainText, ffglex::Shader& kitProgram) {
  Release();
  const int firstPass = split_ ? kBackgroundPass : kWholePass;
  const int lastPass = split_ ? kOverlayPass : kWholePass;
  // Sized by the highest index, that of the last pass with all switches on. `owned_` runs parallel
  // to it.
  programs_.assign(Index(lastPass, AllOn()) + 1, nullptr);
  owned_.resize(programs_.size());
  for (int pass = firstPass; pass <= lastPass; ++pass) {
    for (unsigned on = 0; on <= AllOn(); ++on) {
      const size_t i = Index(pass, on);
      // With an overlay layer the overlay programs draw only when the layer's or the tiles' target
      // cannot be had: the kit's program (every switch on) draws the same picture there, as a
      // switch's code changes nothing at an amount of 0, only slower.
      if (pass == lastPass && (on == AllOn() || (split_ && layer_))) {
        // The slot in `owned_` stays null here, so Release leaves the borrowed program alone.
        programs_[i] = &kitProgram;
        continue;
      }
      owned_[i] = std::make_unique<ffglex::Shader>();
      if (!owned_[i]->Compile(vertex, build(Prefix(pass, on) + mainText))) {
        Release();
        return false;
      }
      programs_[i] = owned_[i].get();
    }
  }
  if (split_) {
    for (unsigned on = 0; on <= AllOn(); ++on) {
      // Masks with a confined switch get a null entry, which keeps the index equal to the mask.
      texels_.push_back((on & confined_) != 0 ? nullptr : std::make_unique<ffglex::Shader>());
      const std::string text = Prefix(kBackgroundPass, on) + "#define FX_INPUT_TEXELS 1\n" + mainText;
      if (texels_.back() && !texels_.back()->Compile(vertex, build(text))) {
        Release();
        return false;
      }
    }
    tileProgram_ = std::make_unique<ffglex::Shader>();
    if (!tileProgram_->Compile(vertex, build(Prefix(kTilePass, AllOn()) + mainText))) {
      Release();
      return false;
    }
  }
  if (split_ && layer_) {
    layerProgram_ = std::make_unique<ffglex::Shader>();
    if (!layerProgram_->Compile(vertex, build(Prefix(kLayerPass, AllOn()) + mainText))) {
      Release();
      return false;
    }
    // With a confined switch on, a frame draws only the layered program with every switch on.
    for (unsigned on = 0; on <= AllOn(); ++on) {
      const bool confined = (on & confined_) != 0;
      // With two switches and `confined_` = 1, masks 0 and 2 get both programs, mask 1 neither,
      // and mask 3 the layered one only.
      layered_.push_back(confined && on != AllOn() ? nullptr : std::make_unique<ffglex::Shader>());
      fixed_.push_back(confined ? nullptr : std::make_unique<ffglex::Shader>());
      const std::string prefix = Prefix(kOverlayPass, on) + "#define FX_LAYER 1\n";
      if ((layered_.back() && !layered_.back()->Compile(vertex, build(prefix + mainText))) ||
          (fixed_.back() &&
           !fixed_.back()->Compile(vertex, build(prefix + "#define FX_TILE_FIXED 1\n" + mainText)))) {
        Release();
        return false;
      }
    }
  }
  return true;
}

void MainProgramVariants::Release() {
  for (auto& program : owned_)
    if (program) program->Release();
  owned_.clear();
  programs_.clear();
  if (tileProgram_) tileProgram_->Release();
  tileProgram_.reset();
  if (layerProgram_) layerProgram_->Release();
  layerProgram_.reset();
  for (auto& program : layered_)
    if (program) program->Release();
  layered_.clear();
  for (auto& program : fixed_)
    if (program) program->Release();
  fixed_.clear();
  for (auto& program : texels_)
    if (program) program->Release();
  texels_.clear();
}

// Null for a mask that has no such program, and for every mask when no layer was compiled.
ffglex::Shader* MainProgramVariants::Layered(unsigned on) const {
  return on < layered_.size() ? layered_[on].get() : nullptr;
}

ffglex::Shader* MainProgramVariants::FixedTwin(unsigned on) const {
  return on < fixed_.size() ? fixed_[on].get() : nullptr;
}

// Asks `value` for each switch by parameter name; exactly kSwitchOn still counts as off.
unsigned MainProgramVariants::On(const std::function<float(const std::string&)>& value) const {
  unsigned on = 0;
  for (size_t i = 0; i < switches_.size(); ++i)
    if (value(switches_[i].parameter) > kSwitchOn) on |= 1u << i;
  return on;
}

// Returns one program unsplit, or background then overlay when split; the pointers hold until
// Release. The texel twin is looked up without the confined bits: with `confined_` = 1, `on` = 3
// takes `texels_[2]`, while the overlay keeps mask 3.
std::vector<ffglex::Shader*> MainProgramVariants::Select(unsigned on, bool inputTexels) const {
  if (programs_.empty() || on > AllOn()) return {};
  if (!split_) return {programs_[Index(kWholePass, on)]};
  const unsigned plain = on & ~confined_;
  ffglex::Shader* background =
      inputTexels && plain < texels_.size() ? texels_[plain].get() : programs_[Index(kBackgroundPass, on)];
  return {background, programs_[Index(kOverlayPass, on)]};
}

}  // namespace fx
