// Process console set-up that differs per platform: UTF-8 arguments, byte-exact stdout and
// whether stderr is a terminal.
#pragma once

#include <string>
#include <vector>

namespace console {

// The command-line arguments (without the program name) as UTF-8 strings.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes stdout write bytes as given ("\n" stays "\n"), so reports are identical on every platform.
void UseBinaryStdout();

bool StderrIsTerminal();

}  // namespace console
