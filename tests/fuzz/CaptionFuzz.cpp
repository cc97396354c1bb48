// Fuzz target: caption composition and drawing. The input is a caption parameter text: split into
// a slot's lines, composed with clock tokens, decoded as UTF-8 and drawn as atlas rows with the
// pixel font and an embedded TrueType font.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CaptionAtlas.h"
#include "CaptionRowImage.h"
#include "CaptionText.h"
#include "FontCatalogue.h"
#include "Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  brand::AppendSlotLines(text, 2, lines);
  const std::vector<std::string> single = brand::SplitCaptionText(text);
  lines.insert(lines.end(), single.begin(), single.end());
  brand::CaptionComposer composer;
  const std::vector<std::string>& finished = composer.Compose(lines, {"09:05:03", "01/03/2026"});

  static const std::vector<brand::FontEntry> catalogue = brand::FontCatalogue::Build({});
  for (std::size_t k = 0; k < finished.size() && k < 3; ++k) {
    brand::DecodeUtf8(finished[k]);
    brand::RenderCaptionRowImage(catalogue[0], finished[k], brand::CaptionAtlas::kWidth,
                                 brand::CaptionAtlas::kRowHeight);
    brand::RenderCaptionRowImage(catalogue[1 + k], finished[k], brand::CaptionAtlas::kWidth,
                                 brand::CaptionAtlas::kRowHeight);
  }
  return 0;
}
