// PNG sequence discovery.
#include "ImageSequence.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Recognises PNG sequences and lists their files, from either a numbered pattern or a directory.
// SequencePath expands the pattern for one index, and the listing probes the disk with it until a
// file is missing. File system queries use error codes instead of exceptions, so an unreadable
// path simply counts as absent.
bool Exists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(fs::u8path(path), error);
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(fs::u8path(path), error);
}

bool HasPngExtension(const fs::path& path) {
  std::string extension = path.extension().u8string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return extension == ".png";
}

}  // namespace

// Any percent sign selects the pattern route, even "%%" alone, which SequencePath then rejects for
// lacking a %d.
bool IsImageSequence(const std::string& source) {
  return source.find('%') != std::string::npos || IsDirectory(source);
}

// Copies the pattern and replaces its conversion by hand: "shot_%05d.png" with index 42 gives zero
// padding, width 5 and "shot_00042.png".
std::string SequencePath(const std::string& pattern, int index) {
  std::string path;
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      path += pattern[i];
      continue;
    }
    size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '%') {
      path += '%';
      i = j;
      continue;
    }
    const bool zeroPad = j < pattern.size() && pattern[j] == '0';
    if (zeroPad) ++j;
    int width = 0;
    // Stopping once the width reaches 100 prevents overflow, and accepted widths of at most 99 fit
    // the 128-byte buffer.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100) {
      width = width * 10 + (pattern[j++] - '0');
    }
    if (j >= pattern.size() || pattern[j] != 'd' || width >= 100) {
      throw std::invalid_argument("sequence pattern '" + pattern + "' may only use %d, %0Nd or %%");
    }
    char number[128];
    std::snprintf(number, sizeof number, zeroPad ? "%0*d" : "%*d", width, index);
    path += number;
    ++conversions;
    i = j;
  }
  // Without a conversion every index would give the same path, and the loop in ListImageSequence
  // would never end.
  if (conversions != 1) {
    throw std::invalid_argument("sequence pattern '" + pattern + "' needs exactly one %d");
  }
  return path;
}

std::vector<std::string> ListImageSequence(const std::string& source) {
  std::vector<std::string> files;
  if (source.find('%') != std::string::npos) {
    int first = 0;
    while (first <= 4 && !Exists(SequencePath(source, first))) ++first;
    // A value of 5 in `first` means that none of 0 to 4 exists, so nothing is listed. Files 1, 2
    // and 4 give just 1 and 2.
    for (int i = first; first <= 4 && Exists(SequencePath(source, i)); ++i) {
      files.push_back(SequencePath(source, i));
    }
  } else {
    std::error_code error;
    // A directory that cannot be opened yields no entries and ends in the exception below.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(source), error)) {
      if (entry.is_regular_file(error) && HasPngExtension(entry.path())) {
        files.push_back(entry.path().u8string());
      }
    }
    // Plain string order puts "10.png" before "9.png", so numbered files need zero padding.
    std::sort(files.begin(), files.end());
  }
  if (files.empty()) throw std::runtime_error("no PNG files found for '" + source + "'");
  return files;
}
