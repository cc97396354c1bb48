// The one translation unit that compiles stb_truetype. Its functions get the hidden visibility
// that the whole project builds with, so the plug-in still exports only its FFGL entry points.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
