// `render` argument parsing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "RenderOptions.h"

namespace {

// Parses argument lists for the render command and checks the resulting options, first with only
// the plug-in path and then with many options at once. The second test feeds malformed lists, each
// of which must throw std::invalid_argument. Values are passed as separate strings, as a shell
// would have split them.
TEST(RenderOptions, DefaultsAndBothOptionSpellings) {
  const RenderOptions defaults = ParseRenderOptions({"fx.so"});
  EXPECT_EQ(defaults.plugin, "fx.so");
  EXPECT_EQ(defaults.width, 640);
  EXPECT_EQ(defaults.height, 360);
  EXPECT_EQ(defaults.frames, 60);
  EXPECT_EQ(defaults.input, "synthetic");
  EXPECT_EQ(defaults.outDir, "out/frames");

  // The plug-in path may stand between options. Both "--name value" and "--name=value" work, and
  // "--set=B=x=y" is cut at the first equals sign only, leaving "B=x=y". Repeated --set options
  // add up in order. "-2.5" must be taken as the value of --start-time although it begins with a
  // dash.
  const RenderOptions o = ParseRenderOptions({"--size",
                                              "1280x720",
                                              "fx.so",
                                              "--frames=3",
                                              "--fps",
                                              "25",
                                              "--set",
                                              "A=1",
                                              "--set=B=x=y",
                                              "--pad",
                                              "--alpha",
                                              "matte",
                                              "--every",
                                              "0",
                                              "--start-time",
                                              "-2.5",
                                              "--pace",
                                              "fast",
                                              "--png-background",
                                              "black"});
  EXPECT_EQ(o.plugin, "fx.so");
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_EQ(o.frames, 3);
  // Exact comparison of doubles works here because 25 and -2.5 have exact binary forms.
  EXPECT_EQ(o.fps, 25.0);
  EXPECT_EQ(o.sets, (std::vector<std::string>{"A=1", "B=x=y"}));
  EXPECT_TRUE(o.pad);
  EXPECT_TRUE(o.alphaMatte);
  // Zero is a valid value for --every, while -1 is rejected below.
  EXPECT_EQ(o.every, 0);
  EXPECT_EQ(o.startTime, -2.5);
  EXPECT_EQ(o.pace, SyntheticClip::Pace::kFast);
  EXPECT_EQ(defaults.pace, SyntheticClip::Pace::kNatural);
  EXPECT_TRUE(o.pngOverBlack);
  EXPECT_FALSE(defaults.pngOverBlack);
}

TEST(RenderOptions, RejectsBadArguments) {
  // Covers a missing or second plug-in path, malformed or out-of-range sizes, non-positive or
  // fractional frame counts, a zero rate, unknown keywords, an option without its value and an
  // unknown option. Each list that needs one includes "fx.so", so the missing path is not what
  // makes it throw.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fx.so", "other.so"},
      {"fx.so", "--size", "640"},
      {"fx.so", "--size", "0x10"},
      {"fx.so", "--size", "10x99999"},
      {"fx.so", "--size", "10x10x10"},
      {"fx.so", "--frames", "0"},
      {"fx.so", "--frames", "3.5"},
      {"fx.so", "--fps", "0"},
      {"fx.so", "--bpm", "fast"},
      {"fx.so", "--alpha", "straight"},
      {"fx.so", "--pace", "slow"},
      {"fx.so", "--png-background", "white"},
      {"fx.so", "--every", "-1"},
      {"fx.so", "--frames"},
      {"fx.so", "--colour", "red"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string joined;
    // Joins the arguments for the failure message; the empty list gives an empty string.
    for (const std::string& arg : args) joined += arg + " ";
    EXPECT_THROW(ParseRenderOptions(args), std::invalid_argument) << joined;
  }
}

}  // namespace
