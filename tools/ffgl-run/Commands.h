// The ffgl-run subcommands. Each takes the arguments after its name and returns the exit code;
// failures are thrown as exceptions and reported by main.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

int RunInfo(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);
int RunGLInfo(const std::vector<std::string>& args);

void PrintUsage(std::FILE* stream);
