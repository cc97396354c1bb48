// A child program (ffmpeg) run with its stdin or stdout connected to this process through a pipe.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class ProcessPipe {
 public:
  enum class Direction { kReadFromChild, kWriteToChild };

  // Starts `program` (found on PATH) with `args`, each passed as one argument. Throws
  // std::runtime_error when the program cannot be started.
  static std::unique_ptr<ProcessPipe> Start(const std::string& program, const std::vector<std::string>& args,
                                            Direction direction);

  // True when `program` is an executable file in one of the PATH directories.
  static bool FoundOnPath(const std::string& program);

  virtual ~ProcessPipe() = default;

  // The binary stream connected to the child's stdout (read) or stdin (write).
  virtual std::FILE* Stream() = 0;

  // Closes the pipe, waits for the child and returns its exit code (-1 when it did not exit
  // normally). Called by the destructor when not called before.
  virtual int Finish() = 0;
};
