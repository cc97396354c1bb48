// Replays plugMain call sequences (fuzz inputs: regression fixtures and seeds) in the normal test
// build: each file given, or each file in each folder given, is played once; a fault aborts.
// Usage: qor_plugmain_replay <file or folder>...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "CallSequence.h"

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    if (!std::filesystem::exists(arg)) {
      std::fprintf(stderr, "qor_plugmain_replay: no such file or folder: %s\n", argv[i]);
      return 2;
    }
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.push_back(arg);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "usage: qor_plugmain_replay <file or folder>...\n");
    return 2;
  }
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("replay %s (%zu bytes)\n", file.filename().c_str(), bytes.size());
    std::fflush(stdout);
    plugmain::RunCallSequence(bytes.data(), bytes.size());
  }
  std::printf("%zu call sequences played\n", files.size());
  return 0;
}
