// The one translation unit that compiles stb_truetype. Its functions get the hidden visibility
// that the whole project builds with, so the plug-in still exports only its FFGL entry points.
// Its assertions are compiled out in every build, as in release builds: fonts reach it only after
// FontCheck, and the cases it asserts on (unsupported cmap formats, point-matched composite
// components) are handled by returning no glyph or a zero offset.
#define STBTT_assert(x) ((void)0)
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
