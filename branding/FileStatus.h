// File status by UTF-8 path; FileStatusWin32.cpp and FileStatusPosix.cpp implement it.
#pragma once

#include <cstdint>
#include <string>

struct FileStatus {
  int64_t modifiedSeconds = 0;  // last modification, seconds since the epoch
  int64_t size = 0;             // bytes
};

// False when the status cannot be read.
bool ReadFileStatus(const std::string& utf8Path, FileStatus& status);
