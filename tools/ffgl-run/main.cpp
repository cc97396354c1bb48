// ffgl-run: a headless FFGL 2.x host. Dispatches the subcommands and reports failures: exit code 2
// for a wrong command line (std::invalid_argument), 1 for anything that fails while running.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "Commands.h"
#include "Console.h"
#include "Status.h"

int main(int argc, char** argv) {
  console::UseBinaryStdout();
  const std::vector<std::string> args = console::Utf8Arguments(argc, argv);
  if (args.empty()) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    if (command == "help" || command == "--help" || command == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    if (command == "info") return RunInfo(rest);
    if (command == "render") return RunRender(rest);
    if (command == "gl-info") return RunGLInfo(rest);
    std::fprintf(stderr, "ffgl-run: unknown command '%s' (try: ffgl-run help)\n", command.c_str());
    return 2;
  } catch (const std::invalid_argument& error) {
    status::Line(std::string("ffgl-run: ") + error.what());
    return 2;
  } catch (const std::exception& error) {
    status::Line(std::string("ffgl-run: ") + error.what());
    return 1;
  }
}
