// Branded<T>: adds caption texts, a font choice and a logo picture to a framework effect T.
//   --- derived constructor: own parameters, RegisterCaptions(slots, ...), then SetupEffect
//   --- every frame (brand flag set): BeginBrandPass composes the lines, refreshes changed atlas
//       rows, updates the logo and sets the brand uniforms; EndBrandPass unbinds the textures
//   --- Clean: releases the atlas and the logo reference, then T's Clean
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "BrandUniforms.h"
#include "CaptionAtlas.h"
#include "CaptionText.h"
#include "FFGLTypes.h"
#include "FontCatalogue.h"
#include "LogoSlot.h"
#include "Param.h"
#include "UserFolders.h"

// One caption parameter and the number of caption lines it owns.
struct CaptionSlot {
  std::string name;
  int32_t lineCount = 1;
};

// A caption parameter to register: name, default text and line count.
struct CaptionSlotSpec {
  std::string name;
  std::string defaultText;
  int lineCount = 1;
};

template <class T>
class Branded : public T {
 public:
  void Clean() override {
    atlas_.Release();
    logo_.Release();
    T::Clean();
  }

  void BeginBrandPass(uint32_t program) override {
    std::vector<std::string> lines;
    CollectCaptionLines(lines);
    FinishCaptionLines(lines, CurrentCaptionClock());

    const FontEntry& font = SelectFontEntry(FontCatalogue::Entries(), FontValue());
    atlas_.Ensure(CaptionAtlas::kWidth, CaptionAtlas::kRowHeight, CaptionAtlas::kRows);
    BrandPassInputs inputs;
    inputs.rows = RenderCaptionRows(atlas_, font, lines);
    inputs.lines = int(lines.size());

    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    logo_.Update(TextOf("Logo"), now, UserFolders());

    inputs.atlasTexture = atlas_.Texture();
    inputs.logoTexture = logo_.Texture();
    inputs.logoInfo = {logo_.HasLogo() ? 1.0f : 0.0f, logo_.Aspect(),
                       float(std::lround(this->ParamValue("Logo_Place", 0.0f))),
                       this->ParamValue("Logo_Opacity", 1.0f)};
    inputs.logoPos = {this->ParamValue("Logo_X", 0.0f), this->ParamValue("Logo_Y", 0.0f),
                      this->ParamValue("Logo_Size", 1.0f), float(logo_.TextureHeight())};
    BindBrandInputs(program, inputs);
  }

  void EndBrandPass() override { UnbindBrandTextures(); }

  // Appends the caption lines: each slot's lines, exactly its line count, or all lines of the
  // single text parameter.
  virtual void CollectCaptionLines(std::vector<std::string>& lines) {
    if (slots_.empty()) {
      if (!textParamName_.empty() && IsText(textParamName_)) {
        const std::vector<std::string> own = SplitCaptionText(TextOf(textParamName_));
        lines.insert(lines.end(), own.begin(), own.end());
      }
      return;
    }
    for (const CaptionSlot& slot : slots_) {
      AppendSlotLines(IsText(slot.name) ? TextOf(slot.name) : std::string(), slot.lineCount, lines);
    }
  }

  const std::vector<CaptionSlot>& CaptionSlots() const { return slots_; }
  const CaptionAtlas& Atlas() const { return atlas_; }
  const LogoSlot& Logo() const { return logo_; }

 protected:
  // Registers the caption texts (group "Text"), then "Font" and the logo parameters. A slot whose
  // name is already a parameter keeps that parameter.
  void RegisterCaptions(const std::vector<CaptionSlotSpec>& slots, bool withFont, int logoPlaceDefault,
                        int fontDefault) {
    for (const CaptionSlotSpec& spec : slots) {
      if (!this->GetParam(spec.name)) {
        this->AddParam(ffglqs::ParamText::Create(spec.name, spec.defaultText));
        this->SetParamGroup(this->GetNumParams() - 1, "Text");
      }
      slots_.push_back(CaptionSlot{spec.name, std::max(1, spec.lineCount)});
    }
    AddBrandParams(std::string(), std::string(), withFont, logoPlaceDefault, fontDefault);
  }

  // Sets the brand flag and adds the optional single text parameter, "Font" and the six logo
  // parameters (group "Logo").
  void AddBrandParams(const std::string& textParamName, const std::string& textDefault, bool withFont,
                      int logoPlaceDefault, int fontDefault) {
    this->SetBrandFlag();
    textParamName_ = textParamName;
    if (!textParamName_.empty() && !this->GetParam(textParamName_))
      this->AddParam(ffglqs::ParamText::Create(textParamName_, textDefault));

    if (withFont && !this->GetParam("Font")) {
      const std::vector<FontEntry>& catalogue = FontCatalogue::Entries();
      std::vector<std::string> names;
      for (const FontEntry& entry : catalogue) names.push_back(entry.name);
      const int last = int(names.size()) - 1;
      this->AddParam(ffglqs::ParamOption::Create("Font", names, std::clamp(fontDefault, 0, last)));
      if (!slots_.empty()) this->SetParamGroup(this->GetNumParams() - 1, "Text");
    }

    const std::size_t firstLogo = this->GetNumParams();
    this->AddParam(ffglqs::ParamFile::Create("Logo", {"png", "jpg", "jpeg", "bmp", "tga", "gif"}, ""));
    this->AddParam(ffglqs::ParamOption::Create(
        "Logo_Place", {"Off", "With Text", "Top Left", "Top Right", "Bottom Left", "Bottom Right", "Center"},
        logoPlaceDefault));
    this->AddParam(ffglqs::ParamRange::Create("Logo_Size", 1.0f, {0.1f, 4.0f}));
    this->AddParam(ffglqs::ParamRange::Create("Logo_X", 0.0f, {-0.5f, 0.5f}));
    this->AddParam(ffglqs::ParamRange::Create("Logo_Y", 0.0f, {-0.5f, 0.5f}));
    this->AddParam(ffglqs::ParamRange::Create("Logo_Opacity", 1.0f, {0.0f, 1.0f}));
    for (std::size_t i = firstLogo; i < this->GetNumParams(); ++i) this->SetParamGroup(i, "Logo");
  }

 private:
  bool IsText(const std::string& name) const {
    const auto param = this->GetParam(name);
    return param && param->GetType() == ffgl::FF_TYPE_TEXT;
  }
  // The text of a text or file parameter; empty when there is none.
  std::string TextOf(const std::string& name) const {
    const auto param = this->GetParam(name);
    return param && param->IsTextual() ? param->GetText() : std::string();
  }
  std::optional<double> FontValue() const {
    const auto param = this->GetParam("Font");
    return param ? std::optional<double>(param->GetValue()) : std::nullopt;
  }

  std::string textParamName_;
  std::vector<CaptionSlot> slots_;
  CaptionAtlas atlas_;
  LogoSlot logo_;
};
