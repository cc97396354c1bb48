// Checks on picture bytes before stb_image sees them, for inputs its decoders mishandle: they keep
// a hostile logo file from reaching undefined behaviour inside the decoder.
#pragma once

#include <vector>

namespace brand {

// stb_image copies each PNG data chunk into a buffer it allocates at the first non-empty one, so an
// empty data chunk before that is a zero-length copy to a null pointer. Empty data chunks carry
// nothing: writes to `out` the PNG without them, which decodes to the same picture, and returns
// true. False (and `out` untouched) when the bytes are not a PNG or have none.
bool WithoutEmptyPngData(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& out);

// stb_image builds a JPEG Huffman table from its sixteen code counts before it checks that they
// name at most 256 codes, writing past the table when they name more. False when any table the
// decoder would read is of that kind (or malformed in a way the decoder refuses anyway); true for
// every other file, JPEG or not.
bool JpegHuffmanTablesFit(const std::vector<unsigned char>& bytes);

}  // namespace brand
