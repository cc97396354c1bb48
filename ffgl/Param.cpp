// Quick-start parameter objects.
#include "Param.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ffglqs {

namespace {
// Builds the parameter kinds and turns their current values into display text. Every kind keeps
// its number in the base class's one float and its text in the base class's string, so the host
// path in Plugin can treat them alike, and a subclass adds only its range, options or extensions.
// Constructors set the current value and the default together. This shared empty list lets the
// base class return a reference for kinds without options or extensions.
const std::vector<std::string> kNone;

// Two decimals, so 0.256 gives "0.26". snprintf cuts the text to 31 characters plus the
// terminator, which only very large magnitudes reach.
std::string FormatFloat(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", double(v));
  return buf;
}
}  // namespace

std::shared_ptr<Param> Param::Create(std::string name, uint32_t type, float value) {
  return std::make_shared<Param>(std::move(name), type, value);
}

// displayName_ copies the member name_, not the argument, which has been moved from by then. This
// works because name_ is declared before displayName_ and so is initialised first.
Param::Param(std::string name, uint32_t type, float value)
    : name_(std::move(name)), type_(type), value_(value), default_(value), displayName_(name_) {}

std::string Param::DisplayValue() const { return FormatFloat(value_); }
const std::vector<std::string>& Param::GetOptions() const { return kNone; }
const std::vector<std::string>& Param::GetExtensions() const { return kNone; }

std::shared_ptr<ParamRange> ParamRange::Create(std::string name, float value, Range range) {
  return std::make_shared<ParamRange>(std::move(name), value, range);
}

ParamRange::ParamRange(std::string name, float value, Range range)
    : Param(std::move(name), ffgl::FF_TYPE_STANDARD, value), range_(range) {}

std::string ParamRange::DisplayValue() const { return FormatFloat(value_); }

std::shared_ptr<ParamOption> ParamOption::Create(std::string name,
                                                 std::vector<std::string> options,
                                                 int defaultIndex) {
  return std::make_shared<ParamOption>(std::move(name), std::move(options), defaultIndex);
}

ParamOption::ParamOption(std::string name, std::vector<std::string> options, int defaultIndex)
    : Param(std::move(name), ffgl::FF_TYPE_OPTION, float(defaultIndex)),
      options_(std::move(options)) {}

// With three options, 1.5 rounds to 2, and 2.7 rounds to 3 and is clamped to 2. The empty list
// must return first: its upper bound would be -1, below the lower bound, which std::clamp does not
// allow.
int ParamOption::GetIndex() const {
  if (options_.empty() || !std::isfinite(value_)) return 0;
  const long i = std::lround(value_);
  return int(std::clamp<long>(i, 0, long(options_.size()) - 1));
}

// GetIndex also answers 0 for an empty list, so emptiness is tested here before indexing.
std::string ParamOption::DisplayValue() const {
  return options_.empty() ? std::string() : options_[size_t(GetIndex())];
}

std::shared_ptr<ParamBool> ParamBool::Create(std::string name, bool value) {
  return std::make_shared<ParamBool>(std::move(name), value);
}

ParamBool::ParamBool(std::string name, bool value)
    : Param(std::move(name), ffgl::FF_TYPE_BOOLEAN, value ? 1.0f : 0.0f) {}

// Any non-zero value counts as on, the same test Plugin::SendParams uses for the uniform.
std::string ParamBool::DisplayValue() const { return value_ != 0.0f ? "On" : "Off"; }

std::shared_ptr<ParamText> ParamText::Create(std::string name, std::string text) {
  return std::make_shared<ParamText>(std::move(name), std::move(text));
}

ParamText::ParamText(std::string name, std::string text)
    : Param(std::move(name), ffgl::FF_TYPE_TEXT, 0.0f) {
  // The text is copied before it is moved into the default; the other order would leave the
  // current text unspecified.
  text_ = text;
  defaultText_ = std::move(text);
}

std::shared_ptr<ParamFile> ParamFile::Create(std::string name, std::vector<std::string> extensions,
                                             std::string path) {
  return std::make_shared<ParamFile>(std::move(name), std::move(extensions), std::move(path));
}

ParamFile::ParamFile(std::string name, std::vector<std::string> extensions, std::string path)
    : Param(std::move(name), ffgl::FF_TYPE_FILE, 0.0f), extensions_(std::move(extensions)) {
  text_ = path;
  defaultText_ = std::move(path);
}

}  // namespace ffglqs
