// Console set-up on POSIX systems: arguments are already UTF-8 and stdout is already byte-exact.
#include <unistd.h>

#include "Console.h"

namespace console {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void UseBinaryStdout() {}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace console
