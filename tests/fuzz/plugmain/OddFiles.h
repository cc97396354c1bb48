// Paths to odd files for text and file parameters, made once per process in a fresh folder
// under the temporary directory (removed at exit): a folder, a folder named like a picture, a
// FIFO, a symbolic link to it and one to itself, a truncated PNG, a PNG header claiming a huge
// picture, an empty file, a text file named .png, a large sparse file, names with format
// directives and invalid UTF-8, plus /dev/null, /dev/zero and files in /proc.
#pragma once

#include <string>
#include <vector>

namespace plugmain {

const std::vector<std::string>& OddPaths();

}  // namespace plugmain
