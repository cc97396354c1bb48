// Caption text composition: splitting, slot line counts, the 16-line limit, clock tokens and the
// caption clock.
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "CaptionClock.h"
#include "CaptionText.h"

using namespace brand;

namespace {

using Lines = std::vector<std::string>;

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// One slot's text and line count through the whole composition at 09:05:03 on 1 March 2026.
Lines ComposeSlot(const std::string& text, int lineCount) {
  Lines lines;
  AppendSlotLines(text, lineCount, lines);
  FinishCaptionLines(lines, FormatCaptionClock(LocalTime(2026, 3, 1, 9, 5, 3)));
  return lines;
}

TEST(CaptionText, SplittingAndTokens) {
  struct Case {
    std::string text;
    int lineCount;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {"CAMERA|{TIME}", 2, {"CAMERA", "09:05:03"}},
      {"{DATE}", 1, {"01/03/2026"}},
      {"A||B", 3, {"A", "", "B"}},
      {"A||B", 2, {"A", ""}},
      {"A|", 2, {"A", ""}},
      {"X", 2, {"X", ""}},
      {"", 2, {"", ""}},
      {"A\r\nB", 3, {"A", "B", ""}},
      {"A\n\rB", 3, {"A", "", "B"}},
      {"A\rB\nC", 3, {"A", "B", "C"}},
      {"{TIME}{TIME}",
       1,
       {"09:05:03"
        "09:05:03"}},
      {"{time} {Date}", 1, {"{time} {Date}"}},
      {"{TI{TIME}ME}", 1, {"{TI09:05:03ME}"}},
      {"at {TIME} on {DATE}|x", 0, {"at 09:05:03 on 01/03/2026"}},
      {"a|b|c", -3, {"a"}},
      {"\xff\xfe|\xc3", 2, {"\xff\xfe", "\xc3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeSlot(c.text, c.lineCount), c.expected) << c.text;
}

TEST(CaptionText, SplitKeepsEveryBreak) {
  EXPECT_EQ(SplitCaptionText(""), Lines{""});
  EXPECT_EQ(SplitCaptionText("|\n\r"), (Lines{"", "", "", ""}));
  const std::string longLine(5000, 'W');
  EXPECT_EQ(SplitCaptionText(longLine), Lines{longLine.substr(0, kMaxCaptionLineBytes)});
}

TEST(CaptionText, LinesPastSixteenAreDroppedBeforeExpansion) {
  Lines lines;
  for (int i = 0; i < 20; ++i) lines.push_back("L" + std::to_string(i) + "{TIME}");
  FinishCaptionLines(lines, {"T", "D"});
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines.front(), "L0T");
  EXPECT_EQ(lines.back(), "L15T");

  // Five three-line slots and a four-line slot: 19 lines, the last slot keeps only its first.
  Lines slots;
  for (int s = 0; s < 5; ++s) AppendSlotLines("a|b|c", 3, slots);
  AppendSlotLines("w|x|y|z", 4, slots);
  FinishCaptionLines(slots, {"T", "D"});
  ASSERT_EQ(slots.size(), 16u);
  EXPECT_EQ(slots[14], "c");
  EXPECT_EQ(slots[15], "w");
}

TEST(CaptionText, ClockTexts) {
  const CaptionClockTexts t = FormatCaptionClock(LocalTime(2026, 12, 31, 23, 59, 58));
  EXPECT_EQ(t.time, "23:59:58");
  EXPECT_EQ(t.date, "31/12/2026");
  const CaptionClockTexts zero = FormatCaptionClock(std::tm{});
  EXPECT_EQ(zero.time, "00:00:00");
  EXPECT_EQ(zero.date, "00/01/1900");
  // Out-of-range fields are cut at 15 characters.
  std::tm wild{};
  wild.tm_mday = -2000000000;
  EXPECT_EQ(FormatCaptionClock(wild).date.size(), 15u);
  EXPECT_EQ(CaptionClock().Texts(false, 0.0).time.size(), 8u);
}

TEST(CaptionClock, FollowsTheHostTimeFromTheFirstFrameOnlyWhenAsked) {
  CaptionClock wall;
  EXPECT_EQ(wall.Seconds(false, 10.0, 5000), 5000);
  EXPECT_EQ(wall.Seconds(false, 90.0, 5001), 5001);

  // Host time, wall time at that frame, caption seconds: the wall clock's own pace is ignored.
  struct Step {
    double host;
    std::time_t wall, caption;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Step> steps = {
      {10.25, 1000, 1000},
      {11.0, 1030, 1000},
      {11.25, 1031, 1001},
      {14.3, 1032, 1004},
      {4.0, 1033, 993},
      {nan, 1034, 1000},
      {1e300, 1035, 1000 + std::time_t(1e9)},
      {-1e300, 1036, 1000 - std::time_t(1e9)},
  };
  CaptionClock host;
  for (const Step& s : steps)
    EXPECT_EQ(host.Seconds(true, s.host, s.wall), s.caption) << "host time " << s.host;

  // A first frame without a usable host time starts the host clock at 0.
  CaptionClock late;
  EXPECT_EQ(late.Seconds(true, nan, 700), 700);
  EXPECT_EQ(late.Seconds(true, 2.5, 700), 702);
}

}  // namespace

namespace {

TEST(CaptionText, MegabyteTextIsReadOnlyToItsLimits) {
  // One megabyte in one line, and a break only after the part that is read.
  std::string text(1 << 20, 'A');
  text[kMaxCaptionTextBytes + 10] = '|';
  EXPECT_EQ(SplitCaptionText(text, 16), (std::vector<std::string>{std::string(kMaxCaptionLineBytes, 'A')}));
  // A megabyte of tokens: the capped line is expanded in one pass.
  std::string tokens;
  while (tokens.size() < (1u << 20)) tokens += "{TIME}";
  std::vector<std::string> lines = SplitCaptionText(tokens, 16);
  FinishCaptionLines(lines, {"09:05:03", "01/03/2026"});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), kMaxCaptionLineBytes / 6 * 8 + 4);  // 170 times, and "{TIM" cut
  // Many breaks: no more lines than asked for are made.
  EXPECT_EQ(SplitCaptionText(std::string(1 << 20, '|'), 16).size(), 16u);
}

TEST(CaptionText, ComposerWorksOnlyWhenLinesOrClockChange) {
  CaptionComposer composer;
  const std::vector<std::string> lines = {"CAMERA", "{TIME}", "{DATE}"};
  EXPECT_EQ(composer.Compose(lines, {"09:05:03", "01/03/2026"}),
            (std::vector<std::string>{"CAMERA", "09:05:03", "01/03/2026"}));
  composer.Compose(lines, {"09:05:03", "01/03/2026"});
  EXPECT_EQ(composer.ComposeCount(), 1);
  EXPECT_EQ(composer.Compose(lines, {"09:05:04", "01/03/2026"})[1], "09:05:04");
  EXPECT_EQ(composer.Compose({"X"}, {"09:05:04", "01/03/2026"}), (std::vector<std::string>{"X"}));
  EXPECT_EQ(composer.ComposeCount(), 3);
}

}  // namespace
