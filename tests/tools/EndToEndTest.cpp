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
  auto tool = ProcessPipe::Start(FFGL_RUN_PATH, args, ProcessPipe::Direction::kReadFromChild);
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, tool->Stream())) > 0) out.append(buffer, n);
  return tool->Finish();
}

TEST(EndToEnd, InfoDescribesTheEffect) {
  std::string out;
  ASSERT_EQ(RunTool({"info", PASSTHROUGH_PLUGIN_PATH}, out), 0) << out;
  EXPECT_NE(out.find("  api version: 2."), std::string::npos) << out;
  EXPECT_NE(out.find("  type: effect (0)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nparameters: "), std::string::npos) << out;
}

TEST(EndToEnd, RenderPassesTheSyntheticClipThrough) {
  const std::filesystem::path dir = END_TO_END_OUT_DIR;
  std::filesystem::remove_all(dir);
  std::string out;
  ASSERT_EQ(RunTool({"render", PASSTHROUGH_PLUGIN_PATH, "--frames", "3", "--size", "160x90", "--pad", "--out",
                     dir.string()},
                    out),
            0);
  for (int index = 0; index < 3; ++index) {
    const std::string file = (dir / ("frame_0000" + std::to_string(index + 1) + ".png")).string();
    int width = 0, height = 0, channels = 0;
    stbi_uc* data = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(data, nullptr) << file;
    const std::vector<uint8_t> png(data, data + static_cast<size_t>(width) * height * 4);
    stbi_image_free(data);
    ASSERT_EQ(width, 160);
    ASSERT_EQ(height, 90);
    const std::vector<uint8_t> expected = SyntheticClip::Frame(index, 160, 90, false);
    int worst = 0;
    for (size_t i = 0; i < png.size(); ++i) worst = std::max(worst, std::abs(png[i] - expected[i]));
    EXPECT_LE(worst, 2) << file;
  }
}

}  // namespace
