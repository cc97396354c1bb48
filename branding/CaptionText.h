// Caption text composition: splitting a caption text into lines, fitting a slot's lines to its
// line count, and the per-frame line limit with "{TIME}" and "{DATE}" expansion. Only the first
// kMaxCaptionTextBytes of a text are read and each line keeps at most kMaxCaptionLineBytes, so a
// pasted megabyte costs no more than an ordinary caption.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "CaptionLimits.h"

namespace brand {

constexpr std::size_t kMaxCaptionLines = 16;

// Splits on "|", LF, CR and CR LF (one break). A text with n breaks gives n + 1 lines (at most
// `maxLines`; later lines are not made); an empty text gives one empty line. Bytes are kept as
// they are, up to the limits above.
std::vector<std::string> SplitCaptionText(const std::string& text, std::size_t maxLines = kMaxCaptionLines);

// Appends exactly `lineCount` lines of `text` to `lines`: extra lines dropped, missing ones empty.
void AppendSlotLines(const std::string& text, int lineCount, std::vector<std::string>& lines);

// The time ("%02d:%02d:%02d") and date ("%02d/%02d/%04d", day first) texts of one local time.
struct CaptionClockTexts {
  std::string time;
  std::string date;
  bool operator==(const CaptionClockTexts& o) const { return time == o.time && date == o.date; }
};
CaptionClockTexts FormatCaptionClock(const std::tm& local);

// Replaces every "{TIME}" and "{DATE}" token in one pass. The clock texts hold no braces, so a
// replacement never forms a new token.
std::string ExpandClockTokens(const std::string& line, const CaptionClockTexts& clock);

// Keeps the first kMaxCaptionLines lines, then replaces every "{TIME}" and "{DATE}" token.
void FinishCaptionLines(std::vector<std::string>& lines, const CaptionClockTexts& clock);

// The finished lines of the last frame: composed again only when the collected lines or the
// clock texts differ from the last frame's.
class CaptionComposer {
 public:
  const std::vector<std::string>& Compose(const std::vector<std::string>& collected, const CaptionClockTexts& clock);
  // How many times the lines were composed (not taken from the last frame).
  int ComposeCount() const { return composeCount_; }

 private:
  std::vector<std::string> collected_;
  CaptionClockTexts clock_;
  std::vector<std::string> finished_;
  bool valid_ = false;
  int composeCount_ = 0;
};

}  // namespace brand
