// Shared helpers of the caption tests: temporary folders and picture files, and a float render
// target for drawing test programs on the headless GL context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace captiontest {

// A fresh folder under the system's temporary folder, removed with its files on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // The folder with a trailing '/'.
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// The bytes of a baseline JPEG of the picture (quality 90).
std::string JpegBytes(int width, int height, const std::vector<uint8_t>& rgba);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// The signature and header chunk of a PNG claiming the given size, with no pixel data.
std::string PngHeader(uint32_t width, uint32_t height);
// A picture of one colour.
std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Sets the file's modification time (seconds since the epoch).
void SetModifiedTime(const std::string& path, int64_t seconds);

// A fragment program built from `fragment` with a full-screen triangle vertex program; the
// program is deleted on destruction. Fails the current test on a compile or link error.
class TestProgram {
 public:
  explicit TestProgram(const std::string& fragment);
  ~TestProgram();
  TestProgram(const TestProgram&) = delete;
  TestProgram& operator=(const TestProgram&) = delete;
  uint32_t Id() const { return program_; }
  bool Ok() const { return program_ != 0; }

  // Draws into a width x height RGBA32F target with the program bound; `setUniforms` runs first.
  // Returns the pixels, bottom row first, four floats each.
  std::vector<float> Render(int width, int height, const std::function<void()>& setUniforms) const;

 private:
  uint32_t program_ = 0;
};

}  // namespace captiontest
