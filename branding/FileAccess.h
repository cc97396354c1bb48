// Reading untrusted files by UTF-8 path: status, opening regular files only (never a folder, FIFO
// or device, and without blocking), reading at an offset and reading a whole file within a size
// limit. FileAccessWin32.cpp and FileAccessPosix.cpp implement the system calls; FileAccess.cpp
// the rest. Fonts, naming tables and logos all read through here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace brand {

struct FileStatus {
  int64_t modifiedSeconds = 0;  // last modification, seconds since the epoch
  int64_t size = 0;             // bytes
  bool regular = false;         // a plain file (not a folder, FIFO, device or socket)
};

// False when the status cannot be read.
bool ReadFileStatus(const std::string& utf8Path, FileStatus& status);

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Opens a regular file for reading bytes; null for anything else or when it cannot be opened.
// Opening never waits on the file (non-blocking where the system offers it).
FileHandle OpenRegularFile(const std::string& utf8Path);

// The size of an open file in bytes; -1 when it cannot be told.
int64_t OpenFileSize(FILE* file);

// Reads exactly `bytes` bytes at `offset`; false on a short read.
bool ReadFileAt(FILE* file, uint64_t offset, unsigned char* out, std::size_t bytes);

// Reads a whole regular file of 1 to maxBytes bytes into `bytes`; false (and `bytes` empty) for
// anything else: no such file, not a regular file, a size out of range or a short read.
bool ReadWholeFile(const std::string& utf8Path, int64_t maxBytes, std::vector<unsigned char>& bytes);

}  // namespace brand
