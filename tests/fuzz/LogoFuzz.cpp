// Fuzz target: the logo decode path on the bytes of a logo file: header size check, stb_image
// decoding, premultiplying reduction and the mip chain.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LogoImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  brand::LogoPixels picture;
  if (brand::DecodeLogoBytes(bytes, picture)) brand::BuildLogoMips(brand::ReduceLogo(std::move(picture)));
  return 0;
}
