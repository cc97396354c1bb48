// Lines and the progress indicator on stderr. The progress line is redrawn in place with '\r'
// when stderr is a terminal and printed as plain lines, one for each tenth of the frames,
// otherwise; other lines never overwrite it.
#pragma once

#include <string>

namespace status {

// Prints one line (a newline is added). Safe to call from any thread.
void Line(const std::string& text);

// Shows "frame <done>/<total> (<percent>%)". On a terminal at most four times a second, the first
// time a quarter of a second after the first call, so short renders only show the final count
// (`done` == `total`); otherwise once each time `done` reaches another tenth of `total`.
void Progress(int done, int total);

// Ends an open in-place progress line.
void EndProgress();

}  // namespace status
