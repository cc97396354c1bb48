// Caption text composition.
#include "CaptionText.h"

#include <algorithm>
#include <cstdio>

namespace brand {

// Turns caption texts into finished lines in two stages. SplitCaptionText and AppendSlotLines
// first build a raw list in which a slot takes a fixed number of lines, whatever its text.
// CaptionComposer::Compose then copies such a list, and FinishCaptionLines cuts it and fills in
// the clock texts from FormatCaptionClock. Compose keeps its last input and result, so an
// unchanged frame costs only comparisons.
std::vector<std::string> SplitCaptionText(const std::string& text, std::size_t maxLines) {
  std::vector<std::string> lines;
  std::string current;
  const std::size_t end = std::min(text.size(), kMaxCaptionTextBytes);
  for (std::size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == '|' || c == '\n' || c == '\r') {
      lines.push_back(current);
      if (lines.size() >= maxLines) return lines;
      current.clear();
      // Skips the LF of a CR LF pair, so "a\r\nb" gives "a" and "b" with no empty line between
      // them.
      if (c == '\r' && i + 1 < end && text[i + 1] == '\n') ++i;
    } else if (current.size() < kMaxCaptionLineBytes) {
      current += c;
    }
  }
  lines.push_back(current);
  return lines;
}

void AppendSlotLines(const std::string& text, int lineCount, std::vector<std::string>& lines) {
  const std::size_t count = std::size_t(lineCount < 1 ? 1 : lineCount);
  std::vector<std::string> own = SplitCaptionText(text, count);
  // The split has already stopped at count, so this only pads: "a|b" with a count of 4 gains two
  // empty lines.
  own.resize(count);
  lines.insert(lines.end(), own.begin(), own.end());
}

CaptionClockTexts FormatCaptionClock(const std::tm& local) {
  // Each text is at most 15 characters; longer output (out-of-range fields) is cut.
  constexpr std::size_t kMaxClockText = 15;
  char time[48];
  char date[48];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return {std::string(time).substr(0, kMaxClockText), std::string(date).substr(0, kMaxClockText)};
}

std::string ExpandClockTokens(const std::string& line, const CaptionClockTexts& clock) {
  static const std::string kTime = "{TIME}", kDate = "{DATE}";
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '{' && line.compare(i, kTime.size(), kTime) == 0) {
      out += clock.time;
      i += kTime.size();
    } else if (line[i] == '{' && line.compare(i, kDate.size(), kDate) == 0) {
      out += clock.date;
      i += kDate.size();
    } else {
      // A brace that starts neither token is copied like any other character.
      out += line[i++];
    }
  }
  return out;
}

void FinishCaptionLines(std::vector<std::string>& lines, const CaptionClockTexts& clock) {
  if (lines.size() > kMaxCaptionLines) lines.resize(kMaxCaptionLines);
  for (std::string& line : lines) {
    // Expansion comes after the split's byte limit, so a line can grow past it: "{TIME}" is 6
    // bytes, "12:34:56" is 8.
    if (line.find('{') != std::string::npos) line = ExpandClockTokens(line, clock);
  }
}

const std::vector<std::string>& CaptionComposer::Compose(const std::vector<std::string>& collected,
                                                         const CaptionClockTexts& clock) {
  // Compares the raw input, since finished_ no longer holds the tokens. The returned reference is
  // to a member that the next recomposition overwrites.
  if (valid_ && collected == collected_ && clock == clock_) return finished_;
  collected_ = collected;
  clock_ = clock;
  finished_ = collected;
  FinishCaptionLines(finished_, clock);
  valid_ = true;
  ++composeCount_;
  return finished_;
}

}  // namespace brand
