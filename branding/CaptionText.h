// Caption text composition: splitting a caption text into lines, fitting a slot's lines to its
// line count, and the per-frame line limit with "{TIME}" and "{DATE}" expansion.
#pragma once

#include <ctime>
#include <string>
#include <vector>

constexpr std::size_t kMaxCaptionLines = 16;

// Splits on "|", LF, CR and CR LF (one break). A text with n breaks gives n + 1 lines; an empty
// text gives one empty line. Bytes are kept as they are.
std::vector<std::string> SplitCaptionText(const std::string& text);

// Appends exactly `lineCount` lines of `text` to `lines`: extra lines dropped, missing ones empty.
void AppendSlotLines(const std::string& text, int lineCount, std::vector<std::string>& lines);

// The time ("%02d:%02d:%02d") and date ("%02d/%02d/%04d", day first) texts of one local time.
struct CaptionClockTexts {
  std::string time;
  std::string date;
};
CaptionClockTexts FormatCaptionClock(const std::tm& local);

// The clock texts of the current local time; an all-zero time when the conversion fails.
CaptionClockTexts CurrentCaptionClock();

// Keeps the first kMaxCaptionLines lines, then replaces every "{TIME}" and "{DATE}" token.
void FinishCaptionLines(std::vector<std::string>& lines, const CaptionClockTexts& clock);
