// Branded<T>: adds caption texts, a font choice and a logo picture to a framework effect T.
//   --- derived constructor: own parameters, RegisterCaptions(slots, ...), then SetupEffect
//   --- every frame (brand flag set): BeginBrandPass composes the lines, refreshes changed atlas
//       rows, updates the logo and sets the brand uniforms; EndBrandPass unbinds the textures
//   --- Clean: releases the atlas, the logo references and the background loader, then T's Clean
// Logos and fonts from disk are read on the background loader; until a newly chosen one is
// ready the previous one keeps drawing.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "BackgroundLoader.h"
#include "BrandUniforms.h"
#include "CaptionAtlas.h"
#include "CaptionClock.h"
#include "CaptionText.h"
#include "FFGLTypes.h"
#include "FontCatalogue.h"
#include "HostGLState.h"
#include "LoadedFont.h"
#include "LogoCache.h"
#include "LogoSlot.h"
#include "Param.h"
#include "PluginClock.h"
#include "UserFolders.h"

namespace brand {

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
  // The variant switch that is on while a logo is shown (not a parameter).
  static constexpr const char* kLogoSwitch = "logo shown";

  void Clean() override {
    atlas_.Release();
    logo_.Release();
    for (uint32_t& texture : standInLogos_) ffglex::glstate::DeleteTexture(texture);
    uniforms_.Forget();
    drawnFont_ = nullptr;
    loader_.Drop();
    T::Clean();
  }

  void BeginBrandPass(uint32_t program) override {
    if (this->WarmingUp()) {
      WarmUpBrandPass(program);
      return;
    }
    loader_.Take();
    std::vector<std::string> collected;
    CollectCaptionLines(collected);
    const std::vector<std::string>& lines =
        composer_.Compose(collected, captionClock_.Texts(host::TransportClockSwitch(), this->GetHostTime()));

    atlas_.Ensure(CaptionAtlas::kWidth, CaptionAtlas::kRowHeight, CaptionAtlas::kRows);
    BrandPassInputs inputs;
    if (const FontEntry* font = DrawnFont()) {
      inputs.rows = RenderCaptionRows(atlas_, *font, lines);
      inputs.lines = int(lines.size());
    }

    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    logo_.Update(TextOf("Logo"), now, UserFolders());

    inputs.atlasTexture = atlas_.Texture();
    inputs.logoTexture = LogoTexture();
    inputs.logoInfo = {logo_.HasLogo() ? 1.0f : 0.0f, logo_.Aspect(),
                       float(std::lround(this->ParamValue("Logo_Place", 0.0f))),
                       this->ParamValue("Logo_Opacity", 1.0f)};
    inputs.logoPos = {this->ParamValue("Logo_X", 0.0f), this->ParamValue("Logo_Y", 0.0f),
                      this->ParamValue("Logo_Size", 1.0f), float(logo_.TextureHeight())};
    inputs.logoTexels = {float(logo_.TextureWidth()), float(logo_.TextureHeight())};
    inputs_ = inputs;
    uniforms_.Bind(program, inputs_);
  }

  // The logo's programs draw in the warm-up with a stand-in logo of each kind a logo texture comes
  // in: sides that are powers of two (every large logo's storage is 1024 x 1024) and sides that
  // are not.
  int WarmUpStandIns(const std::string& name) const override {
    return name == kLogoSwitch ? kStandInLogos : T::WarmUpStandIns(name);
  }

  // A further program of the same main pass gets the same brand textures and uniforms.
  void RepeatBrandPass(uint32_t program) override { uniforms_.Bind(program, inputs_); }

  void EndBrandPass() override { UnbindBrandTextures(); }

  // The logo switch is on while a logo is shown (as of the last frame: a logo that loads shows
  // from the next one).
  float SwitchValue(const std::string& name) const override {
    if (name == kLogoSwitch) return logo_.HasLogo() ? 1.0f : 0.0f;
    return T::SwitchValue(name);
  }

  // The caption lines as this frame draws them: count, row placements and widths, the atlas and
  // how often its rows were redrawn.
  void AppendLayerKey(std::vector<float>& key) const override {
    T::AppendLayerKey(key);
    key.push_back(float(inputs_.lines));
    for (const auto& row : inputs_.rows) key.insert(key.end(), row.begin(), row.end());
    key.push_back(float(inputs_.atlasTexture));
    key.push_back(float(atlas_.RowRenderCount()));
  }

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
      AppendSlotLines(IsText(slot.name) ? TextOf(slot.name) : NoText(), slot.lineCount, lines);
    }
  }

  const std::vector<CaptionSlot>& CaptionSlots() const { return slots_; }
  const CaptionAtlas& Atlas() const { return atlas_; }
  const LogoSlot& Logo() const { return logo_; }
  const CaptionComposer& Composer() const { return composer_; }

 protected:
  void WarmUp() override {
    // Premultiplied white, opaque.
    const std::vector<uint8_t> white(std::size_t(kStandInLogoSides[0][0]) * kStandInLogoSides[0][1] * 4, 255);
    for (int i = 0; i < kStandInLogos; ++i)
      if (!standInLogos_[i])
        standInLogos_[i] = UploadLogoTexture(white.data(), kStandInLogoSides[i][0], kStandInLogoSides[i][1]);
    T::WarmUp();
    // The first stays for the frames without a logo texture.
    ffglex::glstate::DeleteTexture(standInLogos_[1]);
  }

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
    // The logo's code is in the main program only while a logo is shown, and then only in the
    // program that draws the tiles marked for the logo (the screen logo's box, and the box of a
    // logo the effect draws itself, which it names with fxOverlayLogo): on a software rasteriser
    // every pixel pays for it otherwise.
    this->AddVariantSwitch("FX_LOGO_ON", kLogoSwitch, true);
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
  static constexpr int kStandInLogos = 2;
  // A logo whose sides are not powers of two, and one whose are (each within the first's pixels).
  static constexpr int kStandInLogoSides[kStandInLogos][2] = {{6, 3}, {4, 2}};

  // The logo's texture while a logo is shown; else (the frame after a logo was removed still draws
  // the logo's program) the first stand-in, a mipmapped texture like a logo's, unused (the loaded
  // flag is 0), so that program draws with the machine code the warm-up made for it.
  uint32_t LogoTexture() const {
    return logo_.HasLogo() || !standInLogos_[0] ? logo_.Texture() : standInLogos_[0];
  }

  // The warm-up's brand pass: the atlas and, while the logo's switch is on, a stand-in logo; no
  // caption is composed and no logo is looked for.
  void WarmUpBrandPass(uint32_t program) {
    atlas_.Ensure(CaptionAtlas::kWidth, CaptionAtlas::kRowHeight, CaptionAtlas::kRows);
    BrandPassInputs inputs;
    inputs.atlasTexture = atlas_.Texture();
    inputs.logoTexture = LogoTexture();
    if (const int standIn = this->WarmUpStandIn(kLogoSwitch); standIn >= 0) {
      inputs.logoTexture = standInLogos_[standIn];
      inputs.logoInfo = {1.0f, 2.0f, 1.0f, 1.0f};
      inputs.logoTexels = {float(kStandInLogoSides[standIn][0]), float(kStandInLogoSides[standIn][1])};
    }
    inputs_ = inputs;
    uniforms_.Bind(program, inputs_);
  }

  bool IsText(const std::string& name) const {
    const auto param = this->GetParam(name);
    return param && param->GetType() == ffgl::FF_TYPE_TEXT;
  }
  // The text of a text or file parameter; empty when there is none.
  const std::string& TextOf(const std::string& name) const {
    const auto param = this->GetParam(name);
    return param && param->IsTextual() ? param->GetText() : NoText();
  }
  static const std::string& NoText() {
    static const std::string none;
    return none;
  }
  // The font the captions are drawn with: the selected one once it is loaded (a font from disk
  // loads in the background), until then the one drawn before; none before the first is ready.
  const FontEntry* DrawnFont() {
    const FontEntry& selected = SelectFontEntry(FontCatalogue::Entries(), FontValue());
    if (selected.IsPixelFont() || LoadedFontIfReady(selected) != nullptr) drawnFont_ = &selected;
    return drawnFont_;
  }
  std::optional<double> FontValue() const {
    const auto param = this->GetParam("Font");
    return param ? std::optional<double>(param->GetValue()) : std::nullopt;
  }

  std::string textParamName_;
  std::vector<CaptionSlot> slots_;
  CaptionComposer composer_;
  CaptionClock captionClock_;
  CaptionAtlas atlas_;
  LogoSlot logo_;
  BrandPassInputs inputs_;  // this frame's, for every program of the main pass
  BrandUniformBinder uniforms_;
  uint32_t standInLogos_[kStandInLogos] = {};  // made by the warm-up
  const FontEntry* drawnFont_ = nullptr;  // a catalogue entry, stable for the process
  LoaderUse loader_;
};

}  // namespace brand
