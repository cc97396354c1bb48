// The embedded font table over the byte arrays that the build generates from the fetched fonts.
#include "EmbeddedFonts.h"

namespace qor_fonts {
// Declares a byte array and its size for each generated font, then gathers them into one table
// that EmbeddedFonts returns by reference. The macro derives both symbol names from one stem, so
// the stems must match the generated definitions exactly.
#define QOR_EMBEDDED_FONT(stem)      \
  extern const unsigned char stem[]; \
  extern const std::size_t stem##_size;
QOR_EMBEDDED_FONT(Anton_400Regular)
QOR_EMBEDDED_FONT(Oswald_400Regular)
QOR_EMBEDDED_FONT(BebasNeue_400Regular)
QOR_EMBEDDED_FONT(BeVietnamPro_900Black)
QOR_EMBEDDED_FONT(ArchivoBlack_400Regular)
QOR_EMBEDDED_FONT(ShareTechMono_400Regular)
QOR_EMBEDDED_FONT(VT323_400Regular)
QOR_EMBEDDED_FONT(PressStart2P_400Regular)
#undef QOR_EMBEDDED_FONT
}  // namespace qor_fonts

namespace brand {

const std::array<EmbeddedFont, kEmbeddedFontCount>& EmbeddedFonts() {
  using namespace qor_fonts;
  // Row order matters: kFallbackFontIndex is 3 and must keep pointing at "Be Vietnam Pro Black",
  // and FontCatalogue::Build adds the fonts in this order, so moving a row changes what a stored
  // "Font" value selects.
  static const std::array<EmbeddedFont, kEmbeddedFontCount> fonts = {{
      {"Anton", Anton_400Regular, Anton_400Regular_size},
      {"Oswald", Oswald_400Regular, Oswald_400Regular_size},
      {"Bebas Neue", BebasNeue_400Regular, BebasNeue_400Regular_size},
      {"Be Vietnam Pro Black", BeVietnamPro_900Black, BeVietnamPro_900Black_size},
      {"Archivo Black", ArchivoBlack_400Regular, ArchivoBlack_400Regular_size},
      {"Share Tech Mono", ShareTechMono_400Regular, ShareTechMono_400Regular_size},
      {"VT323", VT323_400Regular, VT323_400Regular_size},
      {"Press Start 2P", PressStart2P_400Regular, PressStart2P_400Regular_size},
  }};
  return fonts;
}

}  // namespace brand
