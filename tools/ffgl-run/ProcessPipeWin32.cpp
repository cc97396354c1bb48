// ProcessPipe on Windows: _wpopen through cmd.exe in binary mode, the command converted to UTF-16.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "ProcessPipe.h"

namespace {

// Converts UTF-8 text to UTF-16 and uses it to start a child through _wpopen and to search PATH.
// Start joins the program and its quoted arguments into one command line and hands the stream to a
// pipe object that owns it until Finish. FoundOnPath only looks at file attributes and starts
// nothing.
std::wstring ToWide(const std::string& text) {
  // The length -1 makes the call count the terminating NUL, so even empty text gives 1 and 0 means
  // failure.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 0) throw std::runtime_error("text is not valid UTF-8: " + text);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
  // Drops the counted terminator, which would otherwise end up inside joined strings: "ab" is
  // converted with size 3 and kept with 2.
  wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

// Double quotes keep spaces and cmd.exe's operators literal; embedded quotes are doubled.
std::string Quote(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

class Win32Pipe : public ProcessPipe {
 public:
  explicit Win32Pipe(std::FILE* stream) : stream_(stream) {}
  ~Win32Pipe() override { Finish(); }

  std::FILE* Stream() override { return stream_; }

  int Finish() override {
    // The stream is null after the first call, so the destructor does not close it again and later
    // callers get the stored code.
    if (!stream_) return exitCode_;
    exitCode_ = _pclose(stream_);
    stream_ = nullptr;
    return exitCode_;
  }

 private:
  std::FILE* stream_;
  int exitCode_ = -1;
};

}  // namespace

std::unique_ptr<ProcessPipe> ProcessPipe::Start(const std::string& program,
                                                const std::vector<std::string>& args, Direction direction) {
  // The program name stays unquoted: cmd.exe strips a leading quote pair from its command.
  std::string command = program;
  for (const std::string& arg : args) command += " " + Quote(arg);
  // Binary mode matters for raw frames: text mode would translate line-ending bytes and treat
  // Ctrl-Z as end of input when reading.
  std::FILE* stream =
      _wpopen(ToWide(command).c_str(), direction == Direction::kReadFromChild ? L"rb" : L"wb");
  if (!stream) throw std::runtime_error("cannot start " + program);
  return std::make_unique<Win32Pipe>(stream);
}

bool ProcessPipe::FoundOnPath(const std::string& program) {
  const wchar_t* path = _wgetenv(L"PATH");
  if (!path) return false;
  const std::wstring dirs = path;
  // Callers pass the bare name; "ffmpeg" is searched for as ffmpeg.exe.
  const std::wstring file = ToWide(program + ".exe");
  size_t start = 0;
  while (start < dirs.size()) {
    size_t end = dirs.find(L';', start);
    if (end == std::wstring::npos) end = dirs.size();
    // Empty entries are skipped, because joining one would give "\ffmpeg.exe", a path at the root
    // of the current drive.
    if (end > start) {
      const std::wstring candidate = dirs.substr(start, end - start) + L"\\" + file;
      const DWORD attributes = GetFileAttributesW(candidate.c_str());
      // A missing file yields INVALID_FILE_ATTRIBUTES, and a folder with the program's name does
      // not count.
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}
