// The logo picture on the CPU: size limits, decoding, reduction sizes and premultiplication.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaptionTestSupport.h"
#include "LogoImage.h"

using namespace brand;

namespace {

using captiontest::TempFolder;

LogoPixels Filled(int w, int h, uint8_t value) {
  LogoPixels p = AllocateLogoPixels(w, h);
  std::fill(p.rgba.get(), p.rgba.get() + p.Bytes(), value);
  return p;
}

std::vector<uint8_t> Bytes(const LogoPixels& p) { return std::vector<uint8_t>(p.rgba.get(), p.rgba.get() + p.Bytes()); }

TEST(LogoImage, ReductionSizes) {
  struct Case {
    int w, h, factor, outW, outH;
    uint8_t lastAlpha;  // an opaque picture; blocks cut by the edge average over the whole block
  } const cases[] = {
      {1024, 1024, 1, 1024, 1024, 255}, {4096, 1024, 4, 1024, 256, 255}, {2049, 100, 2, 1024, 50, 255},
      {6200, 100, 7, 885, 14, 255},     {1, 3000, 3, 1, 1000, 85},       {5000, 1, 5, 1000, 1, 51},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogoReductionFactor(c.w, c.h), c.factor) << c.w << "x" << c.h;
    const LogoPixels out = ReduceLogo(Filled(c.w, c.h, 255));
    EXPECT_EQ(out.width, c.outW) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.outH) << c.w << "x" << c.h;
    EXPECT_EQ(Bytes(out).back(), c.lastAlpha) << c.w << "x" << c.h;
  }
}

TEST(LogoImage, PremultipliesAndAveragesBlocks) {
  LogoPixels one = AllocateLogoPixels(1, 1);
  const uint8_t red[4] = {255, 0, 0, 128};
  std::copy(red, red + 4, one.rgba.get());
  const uint8_t* kept = one.rgba.get();
  const LogoPixels premultiplied = ReduceLogo(std::move(one));
  EXPECT_EQ(Bytes(premultiplied), (std::vector<uint8_t>{128, 0, 0, 128}));
  EXPECT_EQ(premultiplied.rgba.get(), kept);  // factor 1: premultiplied where it was decoded

  // 2049 wide, factor 2: output pixel 0 averages columns 0-1 (opaque white and transparent),
  // the last source column (bright green) is dropped.
  LogoPixels wide = Filled(2049, 2, 0);
  for (int y = 0; y < 2; ++y) {
    uint8_t* first = &wide.rgba[std::size_t(y) * 2049 * 4];
    for (int c = 0; c < 4; ++c) first[c] = 255;
    uint8_t* last = &wide.rgba[(std::size_t(y) * 2049 + 2048) * 4];
    last[1] = 255;
    last[3] = 255;
  }
  const LogoPixels out = ReduceLogo(std::move(wide));
  ASSERT_EQ(out.width, 1024);
  ASSERT_EQ(out.height, 1);
  const std::vector<uint8_t> bytes = Bytes(out);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{128, 128, 128, 128}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(LogoImage, MipChainHalvesDownToOnePixel) {
  LogoPixels base = Filled(5, 2, 0);
  base.rgba[0] = 200;  // the top-left texel's red, averaged with three zeros into level 1
  const std::vector<LogoPixels> levels = BuildLogoMips(std::move(base));
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[1].width, 2);
  EXPECT_EQ(levels[1].height, 1);
  EXPECT_EQ(levels[1].rgba[0], 50);
  EXPECT_EQ(levels[2].width, 1);
  EXPECT_EQ(levels[2].height, 1);
}

TEST(LogoImage, DecodesOnlyPicturesWithinTheSizeLimit) {
  TempFolder dir;
  captiontest::WritePng(dir.File("ok.png"), 3, 2, captiontest::Solid(3, 2, 10, 20, 30, 40));
  captiontest::WriteBytes(dir.File("empty.png"), "");
  captiontest::WriteBytes(dir.File("text.png"), "this is not a picture\n");
  // A valid PNG padded to 64 MiB: over the limit however good its start is.
  {
    captiontest::WritePng(dir.File("huge.png"), 1, 1, captiontest::Solid(1, 1, 1, 2, 3, 4));
    FILE* f = std::fopen(dir.File("huge.png").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, kMaxLogoFileBytes, SEEK_SET), 0);
    std::fputc(0, f);
    std::fclose(f);
  }

  // Headers that claim more than the decoder may take: refused before any decoding.
  captiontest::WriteBytes(dir.File("claims-30000.png"), captiontest::PngHeader(30000, 30000));
  captiontest::WriteBytes(dir.File("claims-8193.png"), captiontest::PngHeader(8193, 16));
  captiontest::WriteBytes(dir.File("claims-33M.png"), captiontest::PngHeader(8192, 4097));
  std::string truncated = captiontest::ReadBytes(dir.File("ok.png"));
  captiontest::WriteBytes(dir.File("truncated.png"), truncated.substr(0, truncated.size() / 2));

  LogoPixels px;
  ASSERT_TRUE(DecodeLogoFile(dir.File("ok.png"), px));
  EXPECT_EQ(px.width, 3);
  EXPECT_EQ(px.height, 2);
  EXPECT_EQ(std::vector<uint8_t>(px.rgba.get(), px.rgba.get() + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
  for (const char* bad : {"empty.png", "text.png", "huge.png", "missing.png", "claims-30000.png", "claims-8193.png",
                          "claims-33M.png", "truncated.png"})
    EXPECT_FALSE(DecodeLogoFile(dir.File(bad), px)) << bad;
  EXPECT_FALSE(DecodeLogoFile(dir.Path(), px)) << "a folder";
  EXPECT_TRUE(LogoPictureSizeAccepted(8192, 4096));
}

TEST(LogoImage, EmptyDataChunksAreLeftOut) {
  // Empty IDAT chunks (length 0, type, CRC of the type) before the data and cut short at the end:
  // the decoder would copy the first into a buffer it has not allocated yet.
  TempFolder dir;
  captiontest::WritePng(dir.File("ok.png"), 3, 2, captiontest::Solid(3, 2, 10, 20, 30, 40));
  const std::string png = captiontest::ReadBytes(dir.File("ok.png"));
  const std::string emptyData("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
  const std::size_t afterHeader = 8 + 25;
  for (const std::string& bytes : {png.substr(0, afterHeader) + emptyData + emptyData + png.substr(afterHeader),
                                   png.substr(0, afterHeader) + emptyData.substr(0, 8)}) {
    LogoPixels px;
    const bool decoded = DecodeLogoBytes(std::vector<unsigned char>(bytes.begin(), bytes.end()), px);
    if (bytes.size() < png.size()) {
      EXPECT_FALSE(decoded) << "no picture data";
      continue;
    }
    ASSERT_TRUE(decoded);
    EXPECT_EQ(px.width, 3);
    EXPECT_EQ(std::vector<uint8_t>(px.rgba.get(), px.rgba.get() + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
  }
}

TEST(LogoImage, JpegHuffmanTablesOverTheCodeLimitAreRefused) {
  // A Huffman table segment (DC table 0): up to 255 codes of 8 bits, the rest of 9 bits; the
  // decoder's table holds 256 codes.
  const auto table = [](int codes) {
    const int length = 2 + 17 + codes;
    std::string segment = {'\xff', '\xc4', char(length >> 8), char(length & 255), '\x00'};
    std::string counts(16, '\0');
    counts[7] = char(std::min(codes, 255));
    counts[8] = char(std::max(codes - 255, 0));
    return segment + counts + std::string(std::size_t(codes), '\x01');
  };
  const std::string jpeg = captiontest::JpegBytes(8, 8, captiontest::Solid(8, 8, 200, 100, 50, 255));
  const std::string badTable = table(257);
  // The same bytes inside a comment segment are only text: the picture decodes.
  std::string comment("\xff\xfe", 2);
  comment += char((badTable.size() + 2) >> 8);
  comment += char((badTable.size() + 2) & 255);
  comment += badTable;
  const struct Case {
    const char* name;
    std::string bytes;
    bool decodes;
  } cases[] = {
      {"plain", jpeg, true},
      {"valid table of 255 codes first", jpeg.substr(0, 2) + table(255) + jpeg.substr(2), true},
      {"bad table in a comment", jpeg.substr(0, 2) + comment + jpeg.substr(2), true},
      {"bad table first", jpeg.substr(0, 2) + badTable + jpeg.substr(2), false},
      {"bad table after the image data", jpeg.substr(0, jpeg.size() - 2) + badTable + jpeg.substr(jpeg.size() - 2), false},
      {"found by fuzzing", std::string("\xff\xd8\xff\xc4\xc4\xc4\x00 \x00\x00\x02\x00\x60\xf0\x00\x00IDAT\xff\xff\xff\xff\xff", 25),
       false},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
    int w = 0, h = 0;
    EXPECT_EQ(ReadPictureSize(bytes, w, h), c.decodes) << c.name;
    LogoPixels px;
    EXPECT_EQ(DecodeLogoBytes(bytes, px), c.decodes) << c.name;
    if (c.decodes && px.rgba) {
      EXPECT_NEAR(px.rgba[0], 200, 8) << c.name;
    }
  }
  EXPECT_FALSE(LogoPictureSizeAccepted(8192, 4097));
}

}  // namespace
