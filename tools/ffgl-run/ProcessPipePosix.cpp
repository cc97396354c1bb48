// ProcessPipe on POSIX systems: popen through /bin/sh with single-quoted arguments.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "ProcessPipe.h"

namespace {

// Builds a shell command from separately quoted words, runs it with popen and wraps the resulting
// stream in an object that owns it. Start creates the pipe, the caller reads or writes Stream(),
// and Finish closes it and collects the exit code. FoundOnPath is an independent lookup that
// starts nothing.
std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class PosixPipe : public ProcessPipe {
 public:
  explicit PosixPipe(std::FILE* stream) : stream_(stream) {}
  ~PosixPipe() override { Finish(); }

  std::FILE* Stream() override { return stream_; }

  int Finish() override {
    // A second call returns the stored code, so the destructor cannot close the stream twice after
    // an explicit Finish.
    if (!stream_) return exitCode_;
    const int status = pclose(stream_);
    stream_ = nullptr;
    // WEXITSTATUS is meaningful only after WIFEXITED; a failed pclose or an abnormal end gives -1.
    exitCode_ = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }

 private:
  std::FILE* stream_;
  int exitCode_ = -1;
};

}  // namespace

std::unique_ptr<ProcessPipe> ProcessPipe::Start(const std::string& program,
                                                const std::vector<std::string>& args, Direction direction) {
  // A child that exits early must turn our writes into errors, not kill this process.
  std::signal(SIGPIPE, SIG_IGN);
  std::string command = Quote(program);
  for (const std::string& arg : args) command += " " + Quote(arg);
  std::FILE* stream = popen(command.c_str(), direction == Direction::kReadFromChild ? "r" : "w");
  if (!stream) throw std::runtime_error("cannot start " + program);
  return std::make_unique<PosixPipe>(stream);
}

bool ProcessPipe::FoundOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  const std::string dirs = path;
  size_t start = 0;
  // The <= lets the empty entry after a trailing colon be examined: for "/bin:" the second round
  // starts at 5, the string's length.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty PATH entry means the current directory.
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string file = dir + "/" + program;
    struct stat info;
    // Directories can carry the execute bit too, so only regular files count.
    if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}
