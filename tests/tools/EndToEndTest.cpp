// Runs the built ffgl-run on the pass-through test plug-in: `info`, then a 3-frame `render`
// whose PNGs must show the synthetic input unchanged.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ProcessPipe.h"
#include "SyntheticClip.h"

namespace {

// Runs the tool; returns its exit code and its stdout.
int RunTool(const std::vector<std::string>& args, std::string& out) {
  // Output is appended to the caller's string, so each caller passes an empty one.
  auto tool = ProcessPipe::Start(FFGL_RUN_PATH, args, ProcessPipe::Direction::kReadFromChild);
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, tool->Stream())) > 0) out.append(buffer, n);
  return tool->Finish();
}

// Decodes to four channels whatever the file stores. An unreadable file records a failure and
// gives an empty vector, so callers must check the size before indexing; a wrong picture size is
// also recorded, but the pixels still come back.
std::vector<uint8_t> LoadPng(const std::string& file, int width, int height) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!data) ADD_FAILURE() << "cannot read " << file;
  if (!data) return {};
  const std::vector<uint8_t> png(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  EXPECT_EQ(w, width) << file;
  EXPECT_EQ(h, height) << file;
  return png;
}

TEST(EndToEnd, InfoDescribesTheEffect) {
  std::string out;
  ASSERT_EQ(RunTool({"info", PASSTHROUGH_PLUGIN_PATH}, out), 0) << out;
  // The match ends after the dot, so any minor version passes.
  EXPECT_NE(out.find("  api version: 2."), std::string::npos) << out;
  EXPECT_NE(out.find("  type: effect (0)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nparameters: "), std::string::npos) << out;
}

TEST(EndToEnd, RenderPassesTheSyntheticClipThrough) {
  const std::filesystem::path dir = END_TO_END_OUT_DIR;
  // Frames from an earlier run would otherwise let a render that wrote nothing pass.
  std::filesystem::remove_all(dir);
  std::string out;
  ASSERT_EQ(RunTool({"render", PASSTHROUGH_PLUGIN_PATH, "--frames", "3", "--size", "160x90", "--pad", "--out",
                     dir.string()},
                    out),
            0);
  for (int index = 0; index < 3; ++index) {
    // File numbers start at 1 while clip frames start at 0, so index 0 is compared with
    // frame_00001.png.
    const std::string file = (dir / ("frame_0000" + std::to_string(index + 1) + ".png")).string();
    const std::vector<uint8_t> png = LoadPng(file, 160, 90);
    ASSERT_EQ(png.size(), size_t(160 * 90 * 4)) << file;
    const std::vector<uint8_t> expected = SyntheticClip::Frame(index, 160, 90, false);
    int worst = 0;
    // The bytes are promoted to int before subtracting, so 7 minus 13 is -6 and counts as 6. The
    // largest difference over all channels, alpha included, may be 2.
    for (size_t i = 0; i < png.size(); ++i) worst = std::max(worst, std::abs(png[i] - expected[i]));
    EXPECT_LE(worst, 2) << file;
  }
}

// A matte input passed through: the PNG keeps the matte as its alpha, or with --png-background
// black shows the picture over black, opaque, as the MP4 does.
TEST(EndToEnd, MatteFramesKeepTheirAlphaOrLieOverBlack) {
  const std::vector<uint8_t> input = SyntheticClip::Frame(0, 160, 90, true);
  for (const std::string background : {"none", "black"}) {
    const std::filesystem::path dir = std::filesystem::path(END_TO_END_OUT_DIR) / ("matte-" + background);
    std::string out;
    ASSERT_EQ(RunTool({"render", PASSTHROUGH_PLUGIN_PATH, "--frames", "1", "--size", "160x90", "--alpha",
                       "matte", "--png-background", background, "--out", dir.string()},
                      out),
              0);
    const std::vector<uint8_t> png = LoadPng((dir / "frame_00001.png").string(), 160, 90);
    // Stops here on a size mismatch, because the loop indexes both buffers with the same i.
    ASSERT_EQ(png.size(), input.size());
    int transparent = 0, worstColour = 0;
    for (size_t i = 0; i < png.size(); i += 4) {
      transparent += png[i + 3] == 0;
      if (background == "black") {
        // Laid over black, a premultiplied colour keeps its value, so the input's colour bytes are
        // compared directly, without multiplying by alpha.
        EXPECT_EQ(png[i + 3], 255) << "pixel " << i / 4;
        for (size_t c = 0; c < 3; ++c)
          worstColour = std::max(worstColour, std::abs(png[i + c] - input[i + c]));
      } else {
        EXPECT_EQ(png[i + 3], input[i + 3]) << "pixel " << i / 4;
      }
    }
    // Colour is measured only for black; with none this stays 0 and the alpha check carries the
    // test.
    EXPECT_LE(worstColour, 2) << background;
    // With none, at least one pixel must be fully transparent, which also proves that the matte
    // input has such pixels; with black there must be none.
    EXPECT_EQ(transparent > 0, background == "none") << background;
  }
}

}  // namespace
