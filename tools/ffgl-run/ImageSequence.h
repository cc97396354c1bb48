// Finding the files of a PNG sequence: a printf-style pattern or a directory.
#pragma once

#include <string>
#include <vector>

// True when `source` names a PNG sequence: a pattern with a %d conversion, or a directory.
bool IsImageSequence(const std::string& source);

// The path for `index` in a pattern with exactly one %d conversion (optionally zero-padded, as in
// %05d); "%%" stands for a percent sign. Throws std::invalid_argument for any other pattern.
std::string SequencePath(const std::string& pattern, int index);

// The files of a sequence, in order. A pattern starts at the first index from 0 to 4 that exists
// (as ffmpeg does) and runs until the first missing index; a directory gives its .png files
// (any letter case) sorted by name. Throws std::runtime_error when nothing is found. Paths are
// UTF-8.
std::vector<std::string> ListImageSequence(const std::string& source);
