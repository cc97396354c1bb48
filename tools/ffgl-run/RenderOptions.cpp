// `render` argument parsing.
#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "SyntheticClip.h"

namespace {

// Turns the argument words into a RenderOptions value, starting from the struct's defaults.
// ParseRenderOptions walks the words once, separates each option from its value and passes numbers
// to strict helpers that accept only fully consumed, in-range text. Bad values go through one
// function that throws std::invalid_argument in a uniform wording. Whether the plug-in file exists
// is not examined here.
[[noreturn]] void Bad(const std::string& option, const std::string& value, const std::string& need) {
  throw std::invalid_argument(option + " needs " + need + ", not '" + value + "'");
}

int ParseInt(const std::string& option, const std::string& text, int min, int max) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would reject a
  // good number.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // "12px" fails because parsing stops at p. Empty text leaves end on the NUL, so it needs its own
  // test.
  if (text.empty() || *end != '\0' || errno != 0 || value < min || value > max) {
    Bad(option, text, "a whole number in " + std::to_string(min) + ".." + std::to_string(max));
  }
  // Cannot lose digits: the value already lies between two int bounds.
  return static_cast<int>(value);
}

double ParseDouble(const std::string& option, const std::string& text, bool positive) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // strtod also accepts "nan" and "inf", which isfinite turns away. Zero and negative values fail
  // only when positive is set, so a start time may be negative.
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || (positive && value <= 0)) {
    Bad(option, text, positive ? "a number above 0" : "a number");
  }
  return value;
}

void ParseSize(const std::string& text, RenderOptions& options) {
  // Splits at the first x: "1280x720" gives 1280 and 720, while "640x360x2" leaves "360x2", which
  // ParseInt refuses.
  const size_t x = text.find('x');
  if (x == std::string::npos) Bad("--size", text, "WIDTHxHEIGHT");
  const std::string range = "a size WIDTHxHEIGHT with both in 1.." + std::to_string(SyntheticClip::kMaxSize);
  // ParseInt's message would quote only one half, so it is replaced by one that shows the whole
  // size and the allowed range.
  try {
    options.width = ParseInt("--size", text.substr(0, x), 1, SyntheticClip::kMaxSize);
    options.height = ParseInt("--size", text.substr(x + 1), 1, SyntheticClip::kMaxSize);
  } catch (const std::invalid_argument&) {
    Bad("--size", text, range);
  }
}

}  // namespace

// A repeated option overwrites its earlier value, except --set, which accumulates. Options and the
// plug-in path may come in any order.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args) {
  RenderOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    // A word without leading dashes in option position is the plug-in path, and a second one is
    // refused.
    if (name.rfind("--", 0) != 0) {
      if (!options.plugin.empty()) throw std::invalid_argument("unexpected argument '" + name + "'");
      options.plugin = name;
      continue;
    }
    // Handled before the value is read, since the flag would otherwise swallow the next word.
    if (name == "--pad") {
      options.pad = true;
      continue;
    }
    std::string value;
    const size_t equals = name.find('=');
    // Only the first equals sign separates: "--set=Speed=2" gives the name --set and the value
    // "Speed=2".
    if (equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    } else if (i + 1 < args.size()) {
      // The next word is taken whatever it looks like, so "--start-time -5" works. Advancing i
      // keeps it from being parsed again as an argument.
      value = args[++i];
    } else {
      throw std::invalid_argument(name + " needs a value");
    }
    if (name == "--size") {
      ParseSize(value, options);
    } else if (name == "--frames") {
      options.frames = ParseInt(name, value, 1, 10000000);
    } else if (name == "--fps") {
      options.fps = ParseDouble(name, value, true);
    } else if (name == "--start-time") {
      options.startTime = ParseDouble(name, value, false);
    } else if (name == "--bpm") {
      options.bpm = ParseDouble(name, value, true);
    } else if (name == "--input") {
      options.input = value;
    } else if (name == "--alpha") {
      if (value != "opaque" && value != "matte") Bad(name, value, "opaque or matte");
      options.alphaMatte = value == "matte";
    } else if (name == "--pace") {
      if (value != "natural" && value != "fast") Bad(name, value, "natural or fast");
      options.pace = value == "fast" ? SyntheticClip::Pace::kFast : SyntheticClip::Pace::kNatural;
    } else if (name == "--set") {
      options.sets.push_back(value);
    } else if (name == "--out") {
      options.outDir = value;
    } else if (name == "--png-background") {
      if (value != "none" && value != "black") Bad(name, value, "none or black");
      options.pngOverBlack = value == "black";
    } else if (name == "--every") {
      // Zero is allowed here, unlike for --frames: it turns PNG output off.
      options.every = ParseInt(name, value, 0, 10000000);
    } else if (name == "--mp4") {
      options.mp4 = value;
    } else {
      throw std::invalid_argument("unknown option '" + name + "'");
    }
  }
  if (options.plugin.empty()) throw std::invalid_argument("render needs a plug-in path");
  return options;
}
