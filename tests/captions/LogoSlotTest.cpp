// Logo textures on the GL context: loading, failures, sharing through LogoCache, the two-second
// file check, the folder search and the GL state left behind.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "BackgroundLoader.h"
#include "CaptionTestSupport.h"
#include "LogoCache.h"
#include "LogoImage.h"
#include "LogoSlot.h"
#include "TestHost.h"

using namespace brand;

namespace {

using captiontest::Solid;
using captiontest::TempFolder;
using captiontest::WriteBytes;
using captiontest::WritePng;

struct TextureImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

TextureImage ReadTexture(uint32_t texture, int level = 0) {
  TextureImage img;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &img.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &img.height);
  img.rgba.resize(std::size_t(img.width) * img.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  return img;
}

// Updates the slot, then lets the background decode and the sliced upload finish.
void Settle(LogoSlot& slot, const std::string& text, double now, const std::vector<std::string>& folders) {
  slot.Update(text, now, folders);
  for (int frame = 0; slot.Loading() && frame < 100; ++frame) {
    BackgroundLoader::Instance().Drain();
    slot.Update(text, now, folders);
  }
  ASSERT_FALSE(slot.Loading());
}

class LogoSlotTest : public ::testing::Test {
 protected:
  void SetUp() override { testhost::EnsureGLContext(); }
  TempFolder dir;
  const std::vector<std::string> noFolders;
};

TEST_F(LogoSlotTest, LoadsPremultipliedMipmappedTexture) {
  WritePng(dir.File("red.png"), 4, 2, Solid(4, 2, 255, 0, 0, 128));
  LogoSlot slot;
  Settle(slot, "  \"" + dir.File("red.png") + "\"\r\n", 10.0, noFolders);
  ASSERT_TRUE(slot.HasLogo());
  EXPECT_EQ(slot.ResolvedPath(), dir.File("red.png"));
  EXPECT_FLOAT_EQ(slot.Aspect(), 2.0f);
  EXPECT_EQ(slot.TextureHeight(), 2);
  const TextureImage base = ReadTexture(slot.Texture());
  EXPECT_EQ(base.width, 4);
  EXPECT_EQ(base.height, 2);
  EXPECT_EQ(std::vector<uint8_t>(base.rgba.begin(), base.rgba.begin() + 4),
            (std::vector<uint8_t>{128, 0, 0, 128}));
  EXPECT_EQ(ReadTexture(slot.Texture(), 2).width, 1);  // mip chain down to 1 x 1
  slot.Release();
}

TEST_F(LogoSlotTest, ReducesLargePictures) {
  WritePng(dir.File("wide.png"), 4097, 100, Solid(4097, 100, 0, 0, 255, 255));
  LogoSlot slot;
  Settle(slot, dir.File("wide.png"), 0.0, noFolders);
  ASSERT_TRUE(slot.HasLogo());
  EXPECT_NEAR(slot.Aspect(), 40.97f, 1e-4f);
  EXPECT_EQ(slot.TextureHeight(), 25);  // factor 4
  EXPECT_EQ(ReadTexture(slot.Texture()).width, 1024);
  slot.Release();
}

TEST_F(LogoSlotTest, BadFilesGiveTransparentTexture) {
  WriteBytes(dir.File("empty.png"), "");
  WriteBytes(dir.File("text.png"), "hello, not a png");
  WritePng(dir.File("huge.png"), 1, 1, Solid(1, 1, 9, 9, 9, 255));
  ASSERT_EQ(truncate(dir.File("huge.png").c_str(), kMaxLogoFileBytes + 1), 0);
  WriteBytes(dir.File("claims-30000.png"), captiontest::PngHeader(30000, 30000));
  WritePng(dir.File("ok.png"), 4, 4, Solid(4, 4, 1, 2, 3, 255));
  const std::string ok = captiontest::ReadBytes(dir.File("ok.png"));
  WriteBytes(dir.File("truncated.png"), ok.substr(0, ok.size() - 20));
  ASSERT_EQ(mkfifo(dir.File("fifo.png").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("folder.png"));
  // Known from the file's status alone: transparent in the same frame, nothing read.
  for (const char* name : {"empty.png", "huge.png", "missing.png", "fifo.png", "folder.png"}) {
    LogoSlot slot;
    const int reads = LogoCache::Instance().FileReads();
    slot.Update(dir.File(name), 0.0, noFolders);
    EXPECT_FALSE(slot.Loading()) << name;
    EXPECT_FALSE(slot.HasLogo()) << name;
    EXPECT_EQ(LogoCache::Instance().FileReads(), reads) << name;
    slot.Release();
  }
  for (const char* name : {"empty.png", "text.png", "huge.png", "missing.png", "fifo.png", "folder.png",
                           "claims-30000.png", "truncated.png"}) {
    LogoSlot slot;
    Settle(slot, dir.File(name), 0.0, noFolders);
    EXPECT_FALSE(slot.HasLogo()) << name;
    EXPECT_FLOAT_EQ(slot.Aspect(), 1.0f);
    EXPECT_EQ(slot.TextureHeight(), 1);
    ASSERT_NE(slot.Texture(), 0u) << name;
    const TextureImage img = ReadTexture(slot.Texture());
    EXPECT_EQ(img.width, 1);
    EXPECT_EQ(img.rgba, (std::vector<uint8_t>{0, 0, 0, 0})) << name;
    // Remembered for its path and stamp: not read again, frame after frame and check after check.
    const int reads = LogoCache::Instance().FileReads();
    for (int frame = 0; frame < 50; ++frame) slot.Update(dir.File(name), frame * 0.1, noFolders);
    BackgroundLoader::Instance().Drain();
    EXPECT_EQ(LogoCache::Instance().FileReads(), reads) << name;
    slot.Release();
  }
}

TEST_F(LogoSlotTest, PreviousLogoDrawsUntilTheNewOneIsReady) {
  WritePng(dir.File("first.png"), 2, 1, Solid(2, 1, 255, 0, 0, 255));
  WritePng(dir.File("second.png"), 2048, 2048, Solid(2048, 2048, 0, 0, 255, 255));
  LogoSlot slot;
  slot.Update(dir.File("first.png"), 0.0, noFolders);
  EXPECT_EQ(slot.Texture(), 0u);  // nothing drawn before the first logo is ready
  Settle(slot, dir.File("first.png"), 0.0, noFolders);
  const uint32_t first = slot.Texture();
  const int reads = LogoCache::Instance().FileReads();
  slot.Update(dir.File("second.png"), 0.1, noFolders);
  EXPECT_TRUE(slot.Loading());
  EXPECT_EQ(slot.Texture(), first);
  EXPECT_FLOAT_EQ(slot.Aspect(), 2.0f);
  // The decode starts in the frame after the change.
  BackgroundLoader::Instance().Drain();
  EXPECT_EQ(LogoCache::Instance().FileReads(), reads);
  slot.Update(dir.File("second.png"), 0.1, noFolders);
  BackgroundLoader::Instance().Drain();
  EXPECT_EQ(LogoCache::Instance().FileReads(), reads + 1);
  // Reduced to 1024 x 1024: 4 MiB of level 0 plus its mip chain, uploaded over two frames.
  int frames = 0;
  for (; slot.Loading() && frames < 100; ++frames) slot.Update(dir.File("second.png"), 0.1, noFolders);
  EXPECT_EQ(frames, 2);
  EXPECT_FLOAT_EQ(slot.Aspect(), 1.0f);
  const TextureImage top = ReadTexture(slot.Texture(), 10);
  EXPECT_EQ(top.width, 1);
  EXPECT_EQ(top.rgba, (std::vector<uint8_t>{0, 0, 255, 255}));
  slot.Release();
}

// Large logos go into a storage of 1024 x 1024 texels; the storage of a released one is kept for
// the next, which is written over it (no new texture memory), and the last logo of the context
// takes the kept storages with it. Small logos keep a texture of their own size.
TEST_F(LogoSlotTest, LargeLogosReuseTheStorageOfReleasedOnes) {
  WritePng(dir.File("a.png"), 600, 600, Solid(600, 600, 255, 0, 0, 255));
  WritePng(dir.File("b.png"), 300, 300, Solid(300, 300, 0, 255, 0, 255));
  WritePng(dir.File("c.png"), 400, 300, Solid(400, 300, 0, 0, 255, 255));
  LogoSlot slot;
  Settle(slot, dir.File("a.png"), 0.0, noFolders);
  const uint32_t a = slot.Texture();
  EXPECT_EQ(ReadTexture(a).width, 1024);
  Settle(slot, dir.File("b.png"), 0.0, noFolders);
  const uint32_t b = slot.Texture();
  EXPECT_NE(b, a);  // a still drew while b was loaded
  EXPECT_EQ(LogoCache::Instance().SpareStorages(), 1u);
  Settle(slot, dir.File("c.png"), 0.0, noFolders);
  EXPECT_EQ(slot.Texture(), a);
  EXPECT_EQ(slot.TextureWidth(), 400);
  EXPECT_EQ(slot.TextureHeight(), 300);
  for (int level : {0, 3, 8}) {
    const TextureImage image = ReadTexture(a, level);
    const int w = std::max(400 >> level, 1), h = std::max(300 >> level, 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* t = &image.rgba[(std::size_t(y) * image.width + x) * 4];
        ASSERT_EQ(std::vector<uint8_t>(t, t + 4), (std::vector<uint8_t>{0, 0, 255, 255}))
            << level << " " << x << "," << y;
      }
  }
  EXPECT_TRUE(glIsTexture(b));  // kept
  slot.Release();
  EXPECT_FALSE(glIsTexture(a));
  EXPECT_FALSE(glIsTexture(b));
  EXPECT_EQ(LogoCache::Instance().SpareStorages(), 0u);
}

TEST_F(LogoSlotTest, InstancesShareOneTextureUntilTheLastRelease) {
  WritePng(dir.File("logo.png"), 2, 2, Solid(2, 2, 0, 255, 0, 255));
  const std::size_t before = LogoCache::Instance().EntryCount();
  LogoSlot a, b;
  Settle(a, dir.File("logo.png"), 0.0, noFolders);
  Settle(b, dir.File("logo.png"), 0.0, noFolders);
  const uint32_t texture = a.Texture();
  EXPECT_EQ(b.Texture(), texture);
  EXPECT_EQ(LogoCache::Instance().EntryCount(), before + 1);
  a.Release();
  EXPECT_EQ(a.Texture(), 0u);
  EXPECT_TRUE(glIsTexture(texture));
  EXPECT_TRUE(b.HasLogo());
  b.Release();
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_EQ(LogoCache::Instance().EntryCount(), before);
}

TEST_F(LogoSlotTest, RewrittenFileShowsAtTheNextCheck) {
  const std::string path = dir.File("logo.png");
  WritePng(path, 2, 1, Solid(2, 1, 255, 255, 255, 255));
  captiontest::SetModifiedTime(path, 5000);
  LogoSlot slot;
  Settle(slot, path, 100.0, noFolders);
  ASSERT_FLOAT_EQ(slot.Aspect(), 2.0f);

  WritePng(path, 3, 1, Solid(3, 1, 255, 255, 255, 255));
  captiontest::SetModifiedTime(path, 5001);
  Settle(slot, path, 101.9, noFolders);
  EXPECT_FLOAT_EQ(slot.Aspect(), 2.0f);  // not looked at before the check time
  Settle(slot, path, 102.0, noFolders);
  EXPECT_FLOAT_EQ(slot.Aspect(), 3.0f);

  // Same size and same modification time: not noticed, even when the bytes are no picture.
  const auto size = std::filesystem::file_size(path);
  WriteBytes(path, std::string(size, 'x'));
  captiontest::SetModifiedTime(path, 5001);
  Settle(slot, path, 200.0, noFolders);
  EXPECT_TRUE(slot.HasLogo());

  // A changed text is acted on in the same frame.
  WritePng(dir.File("other.png"), 5, 1, Solid(5, 1, 1, 1, 1, 255));
  Settle(slot, dir.File("other.png"), 200.1, noFolders);
  EXPECT_FLOAT_EQ(slot.Aspect(), 5.0f);
  slot.Release();
}

TEST_F(LogoSlotTest, EmptyTextSearchesTheFolders) {
  TempFolder second;
  WritePng(second.File("Logo.png"), 4, 1, Solid(4, 1, 1, 2, 3, 255));
  const std::vector<std::string> folders = {dir.Path(), second.Path()};
  LogoSlot slot;
  Settle(slot, "", 0.0, folders);
  EXPECT_EQ(slot.ResolvedPath(), second.File("Logo.png"));
  EXPECT_TRUE(slot.HasLogo());

  // A text file named logo.png in the first folder hides every later candidate.
  WriteBytes(dir.File("logo.png"), "not a picture");
  WritePng(dir.File("logo.jpg"), 1, 1, Solid(1, 1, 1, 2, 3, 255));
  Settle(slot, "", 5.0, folders);
  EXPECT_EQ(slot.ResolvedPath(), dir.File("logo.png"));
  EXPECT_FALSE(slot.HasLogo());

  // After a release (GL clean-up) the next update finds the file again at once.
  std::filesystem::remove(dir.File("logo.png"));
  slot.Release();
  Settle(slot, "", 5.1, folders);
  EXPECT_EQ(slot.ResolvedPath(), dir.File("logo.jpg"));
  EXPECT_TRUE(slot.HasLogo());
  slot.Release();
}

TEST_F(LogoSlotTest, UploadRestoresUnitBindingAndAlignment) {
  GLuint mine = 0;
  glGenTextures(1, &mine);
  glActiveTexture(GL_TEXTURE13);
  glBindTexture(GL_TEXTURE_2D, mine);
  glActiveTexture(GL_TEXTURE5);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  const std::vector<uint8_t> px = Solid(3, 3, 1, 2, 3, 4);
  const uint32_t uploaded = UploadLogoTexture(px.data(), 3, 3);
  GLint active = 0, bound = 0, alignment = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE13);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(active, GL_TEXTURE5);
  EXPECT_EQ(GLuint(bound), mine);
  EXPECT_EQ(alignment, 8);
  EXPECT_EQ(ReadTexture(uploaded).rgba.size(), 36u);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glDeleteTextures(1, &mine);
  glDeleteTextures(1, &uploaded);
}

}  // namespace
