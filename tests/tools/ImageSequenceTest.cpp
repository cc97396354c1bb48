// PNG sequence patterns and directory listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ImageSequence.h"

namespace fs = std::filesystem;

namespace {

// Checks that a frame number goes into a printf-style pattern, and that a pattern or a directory
// lists as sorted file paths. The path tests call the function directly; the listing tests use a
// fixture that gives each test its own temporary directory of one-byte files, so only names
// matter, not image content.
TEST(SequencePath, ExpandsTheOneNumberConversion) {
  struct Case {
    const char* pattern;
    int index;
    const char* path;
  };
  // Width is a minimum, so 123 under %02d stays "123", and %% gives a plain percent sign that does
  // not count as the conversion.
  for (const Case& c : {Case{"dir/f_%05d.png", 7, "dir/f_00007.png"}, Case{"f_%d.png", 1234, "f_1234.png"},
                        Case{"f_%3d.png", 5, "f_  5.png"}, Case{"100%%_%02d.png", 3, "100%_03.png"},
                        Case{"f_%02d.png", 123, "f_123.png"}}) {
    EXPECT_EQ(SequencePath(c.pattern, c.index), c.path) << c.pattern;
  }
}

TEST(SequencePath, RejectsOtherPatterns) {
  // Failing patterns have no conversion, two of them, a type other than d, or an unfinished one;
  // "only%%.png" holds just an escaped percent.
  for (const char* pattern :
       {"plain.png", "f_%d_%d.png", "f_%s.png", "f_%05.png", "f_%x.png", "f_%", "only%%.png"}) {
    EXPECT_THROW(SequencePath(pattern, 1), std::invalid_argument) << pattern;
  }
}

class ImageSequenceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::path(::testing::TempDir()) /
        ("ffgl-run-sequence-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An aborted run may have left files here, which would change the listing.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Touch(const std::string& name) {
    std::ofstream(dir_ / name) << "x";
    return (dir_ / name).string();
  }

  fs::path dir_;
};

TEST_F(ImageSequenceFiles, PatternStartsAtTheFirstIndexFoundAndStopsAtAGap) {
  const std::string one = Touch("f_0001.png"), two = Touch("f_0002.png"), three = Touch("f_0003.png");
  // With 0004 absent, the listing ends at 0003 and this file must not appear.
  Touch("f_0005.png");
  const std::string pattern = (dir_ / "f_%04d.png").string();
  EXPECT_TRUE(IsImageSequence(pattern));
  EXPECT_EQ(ListImageSequence(pattern), (std::vector<std::string>{one, two, three}));
  EXPECT_THROW(ListImageSequence((dir_ / "g_%04d.png").string()), std::runtime_error);
}

TEST_F(ImageSequenceFiles, DirectoryGivesItsPngFilesSortedByName) {
  // Created out of order, so the expected a, b, c order must come from sorting; "b.PNG" shows that
  // the extension's case is ignored.
  const std::string b = Touch("b.PNG"), a = Touch("a.png"), c = Touch("c10.png");
  Touch("notes.txt");
  Touch("png");
  // A directory with a .png name must be left out, as must "png", which has no extension.
  fs::create_directories(dir_ / "sub.png");
  EXPECT_TRUE(IsImageSequence(dir_.string()));
  EXPECT_EQ(ListImageSequence(dir_.string()), (std::vector<std::string>{a, b, c}));
}

TEST_F(ImageSequenceFiles, EmptyDirectoryAndPlainFilesAreNotSequences) {
  EXPECT_THROW(ListImageSequence(dir_.string()), std::runtime_error);
  EXPECT_FALSE(IsImageSequence(Touch("clip.mp4")));
}

}  // namespace
