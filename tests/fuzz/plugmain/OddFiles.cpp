// Odd files, made with POSIX calls (the fuzzing host runs on Linux only).
#include "OddFiles.h"

#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "HostBench.h"

namespace plugmain {

namespace {

// Set once by MakePaths and read again by RemoveFolder at exit, which is why it outlives the call
// that makes the folder.
std::string gFolder;

// "ünïcødé.png"
const char* const kAccented = "\xC3\xBCn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9.png";

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be read as soon as this returns. Binary mode and the string's own length keep NUL bytes.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs as an exit handler, where a thrown exception would end the process, hence the overload that
// takes an error code. remove_all deletes symbolic links themselves and does not follow them.
void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(gFolder, ignored);
}

std::vector<std::string> MakePaths() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp overwrites the six X characters
  // in place, so `pattern` holds the real folder name afterwards.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-plugmain-XXXXXX";
  if (!mkdtemp(pattern.data())) Violation("bench: cannot make a folder for odd files");
  gFolder = pattern;
  // Registered only once gFolder holds the new folder, so the handler cannot run with an empty
  // path.
  std::atexit(RemoveFolder);
  const std::string d = gFolder + "/";

  unsigned char pixels[8 * 8 * 4];
  // Every fourth byte is an opaque alpha; the others are i * 29 cut to 8 bits, so byte 9 is 261 -
  // 256 = 5.
  for (std::size_t i = 0; i < sizeof pixels; ++i) pixels[i] = (i % 4 == 3) ? 255 : (unsigned char)(i * 29);
  stbi_write_png((d + "good.png").c_str(), 8, 8, 4, pixels, 8 * 4);
  stbi_write_bmp((d + "good.bmp").c_str(), 8, 8, 4, pixels);
  const std::string png = ReadAll(d + "good.png");
  Write(d + "truncated.png", png.substr(0, png.size() / 2));
  Write(d + "%s%n%x.png", png);
  Write(d + kAccented, png);
  Write(d + "\xFF\xFE.png", png);
  // Signature and an IHDR chunk announcing 65535 x 65535 pixels, and nothing after it.
  Write(d + "huge-header.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\xFF\xFF\0\0\xFF\xFF\x08\x06\0\0\0\0\0\0\0", 33));
  Write(d + "empty.png", "");
  Write(d + "text.png", "this is not a picture\n");
  {
    std::FILE* f = std::fopen((d + "sparse.png").c_str(), "wb");
    if (f) {
      // Extends the empty file to 1 GiB without writing data. A failure is only reported, and the
      // path stays in the list.
      if (ftruncate(fileno(f), 1L << 30) != 0) std::fprintf(stderr, "bench: no sparse file\n");
      std::fclose(f);
    }
  }
  mkdir((d + "folder").c_str(), 0755);
  mkdir((d + "folder.png").c_str(), 0755);
  mkfifo((d + "fifo.png").c_str(), 0644);
  // A link's target need not exist when the link is made, so loop.png can name itself; opening it
  // then fails instead of ending at a file.
  if (symlink((d + "fifo.png").c_str(), (d + "to-fifo.png").c_str()) != 0 ||
      symlink((d + "loop.png").c_str(), (d + "loop.png").c_str()) != 0)
    Violation("bench: cannot make symbolic links");

  // Grows past Linux's 4096-byte path limit. Nothing is created under this name; only the string
  // is handed out.
  std::string longPath = d;
  while (longPath.size() < 5000) longPath += "aaaaaaaaa/";
  // HostText picks from this list by index, so adding, removing or reordering entries can change
  // which path a saved fuzz input selects.
  return {d + "good.png",       d + "good.bmp",      d + "truncated.png",   d + "%s%n%x.png",
          d + kAccented,             d + "\xFF\xFE.png",
          d + "huge-header.png", d + "empty.png",    d + "text.png",        d + "sparse.png",
          d + "folder",         d + "folder/",       d + "folder.png",      d + "fifo.png",
          d + "to-fifo.png",    d + "loop.png",      d + "missing.png",     d + "good.png/",
          longPath + "x.png",   "good.png",          "../../x.png",         "/dev/null",
          "/dev/zero",          "/dev/urandom",      "/proc/self/status",   "/proc/self/mem",
          "/",                  "."};
}

}  // namespace

const std::vector<std::string>& OddPaths() {
  static const std::vector<std::string> paths = MakePaths();
  return paths;
}

}  // namespace plugmain
