// The main program's variants. On a software rasteriser every branch of a fragment program is
// paid by every pixel, whether it is taken or not, so a feature that is off must not be in the
// program at all. An effect's main program therefore exists once per combination of its feature
// switches (a switch is on while its parameter is above 0.001), and, for an effect that splits
// its frame, as a background program (the picture where no overlay is drawn, over every pixel)
// and an overlay program (everything, only where the effect's overlays may reach; other pixels
// are discarded), drawn over the tiles that a tile program (one per split effect) marks, and
// optionally a layer program (OverlayLayer.h), with overlay programs that read the layer, each with
// a twin for the tiles where only screen-fixed overlays may have ink (the plain overlay programs
// then fall back on the kit's); of those with a switch confined to the logo's tiles on, only the
// one with every switch on, which draws those tiles. A split effect's background program has a
// twin for frames whose input's visible texels and target's pixels are one to one (FX_INPUT_TEXELS
// 1: the pixel's own input texel is read whole), for each combination of the switches not
// confined to the logo's tiles (which leave the background as it is). All variants are built at
// GL initialisation through the program cache, so a parameter change never compiles anything.
//   --- constructor time: AddSwitch(macro, parameter[, confined to the logo's tiles]), EnableSplit()
//   --- Prefix(pass, switches): the #define lines that select a variant in the assembled text
//   --- Compile(...) in Init; On(...), Select(...) (and Layered, FixedTwin) every frame; Release()
//       in Clean
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Shader.h"

namespace fx {

// Values of the FX_PASS macro of the main program.
enum MainPass : int { kWholePass = 0, kBackgroundPass = 1, kOverlayPass = 2, kTilePass = 3, kLayerPass = 4 };

class MainProgramVariants {
 public:
  static constexpr int kMaxSwitches = 3;

  // A switch `confined` to the logo's tiles draws its feature only in the overlay pass and only
  // where the tile program marks the logo (fxTileParts().w): while it is on, a layered frame draws
  // every other tile, and its background, with the variants that leave it out.
  void AddSwitch(std::string macro, std::string parameter, bool confined = false);
  void EnableSplit() { split_ = true; }
  // A split effect's overlay layer: a layer program is built beside the tile program.
  void EnableLayer() { layer_ = true; }
  bool Split() const { return split_; }
  int SwitchCount() const { return int(switches_.size()); }
  // The parameter (or the name an effect answers SwitchValue for) of switch `i`.
  const std::string& SwitchParameter(int i) const { return switches_[size_t(i)].parameter; }
  // Every switch on (bit i: switch i).
  unsigned AllOn() const { return (1u << switches_.size()) - 1u; }

  // The lines that select pass `pass` with the switches whose bits are set in `on`.
  std::string Prefix(int pass, unsigned on) const;
  // The variant the kit builds as its own main program: every switch on, the whole frame (or the
  // overlay pass of a split frame).
  std::string KitPrefix() const { return Prefix(split_ ? kOverlayPass : kWholePass, AllOn()); }

  // Builds every other variant from `mainText` with the kit's text builder; `kitProgram` is the
  // kit's main program, already built. False on the first failure.
  bool Compile(const std::string& vertex, const std::function<std::string(const std::string&)>& build,
               const std::string& mainText, ffglex::Shader& kitProgram);
  void Release();

  // The tile program of a split effect (null otherwise): marks the tiles its overlays may reach.
  // It and the layer program are built with every switch on.
  ffglex::Shader* TileProgram() const { return tileProgram_.get(); }
  // The layer program of a split effect with an overlay layer (null otherwise).
  ffglex::Shader* LayerProgram() const { return layerProgram_.get(); }

  // The switches (bit i: switch i) that `value` (a parameter's value by name) turns on.
  unsigned On(const std::function<float(const std::string&)>& value) const;
  // The switches confined to the logo's tiles (bit i: switch i).
  unsigned Confined() const { return confined_; }
  // The programs of a frame with switches `on`, in drawing order (one, or background then
  // overlay); `inputTexels`: the background twin that reads the input texel by texel.
  std::vector<ffglex::Shader*> Select(unsigned on, bool inputTexels = false) const;
  // A split effect with an overlay layer: the overlay program built to read the layer (FX_LAYER
  // 1), and its twin for the tiles where only the effect's screen-fixed overlay groups may have ink
  // (FX_TILE_FIXED 1: fxTileParts().x, the group that moves with the subject, is 0, so its code is
  // left out); null otherwise, and for switches with a confined one on (but for the layered
  // program with every switch on).
  ffglex::Shader* Layered(unsigned on) const;
  ffglex::Shader* FixedTwin(unsigned on) const;

 private:
  struct Switch {
    std::string macro;
    std::string parameter;
  };
  size_t Index(int pass, unsigned on) const { return size_t(pass) * (size_t(AllOn()) + 1) + on; }

  std::vector<Switch> switches_;
  unsigned confined_ = 0;
  bool split_ = false;
  bool layer_ = false;
  // Indexed by Index(pass, switches); the kit's variant points at the kit's program.
  std::vector<std::unique_ptr<ffglex::Shader>> owned_;
  std::vector<ffglex::Shader*> programs_;
  std::unique_ptr<ffglex::Shader> tileProgram_;
  std::unique_ptr<ffglex::Shader> layerProgram_;
  std::vector<std::unique_ptr<ffglex::Shader>> layered_;  // by switches, beside the overlay programs
  std::vector<std::unique_ptr<ffglex::Shader>> fixed_;    // by switches, beside the layered ones
  std::vector<std::unique_ptr<ffglex::Shader>> texels_;   // by switches, the background's twins
};

}  // namespace fx
