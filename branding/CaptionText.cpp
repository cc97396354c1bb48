// Caption text composition.
#include "CaptionText.h"

#include <cstdio>

#include "LocalTime.h"

std::vector<std::string> SplitCaptionText(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '|' || c == '\n' || c == '\r') {
      lines.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  lines.push_back(current);
  return lines;
}

void AppendSlotLines(const std::string& text, int lineCount, std::vector<std::string>& lines) {
  std::vector<std::string> own = SplitCaptionText(text);
  own.resize(std::size_t(lineCount < 1 ? 1 : lineCount));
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

CaptionClockTexts CurrentCaptionClock() {
  std::tm local{};
  if (!ReadLocalTime(local)) local = std::tm{};
  return FormatCaptionClock(local);
}

namespace {

void ReplaceAll(std::string& line, const std::string& token, const std::string& value) {
  // Each search starts again at the line's beginning, as a replacement may form a new token.
  for (std::size_t pos = line.find(token); pos != std::string::npos; pos = line.find(token))
    line.replace(pos, token.size(), value);
}

}  // namespace

void FinishCaptionLines(std::vector<std::string>& lines, const CaptionClockTexts& clock) {
  if (lines.size() > kMaxCaptionLines) lines.resize(kMaxCaptionLines);
  for (std::string& line : lines) {
    ReplaceAll(line, "{TIME}", clock.time);
    ReplaceAll(line, "{DATE}", clock.date);
  }
}
