// `--set` parsing.
#include "ParameterValue.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "InfoReport.h"
#include "ffgl/FFGLTypes.h"

namespace {

const ParameterDescription* FindParameter(const std::vector<ParameterDescription>& parameters,
                                          const std::string& name) {
  for (const ParameterDescription& p : parameters) {
    if (p.name == name) return &p;
  }
  for (const ParameterDescription& p : parameters) {
    if (p.displayName == name) return &p;
  }
  return nullptr;
}

bool ParseFloat(const std::string& text, float& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtof(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(value);
}

bool ParseIndex(const std::string& text, size_t count, size_t& index) {
  if (text.empty() || text.size() > 9) return false;
  index = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  return index < count;
}

float ParseOption(const ParameterDescription& p, const std::string& text) {
  for (const OptionElement& option : p.options) {
    if (option.name == text) return option.value;
  }
  size_t index = 0;
  if (ParseIndex(text, p.options.size(), index)) return p.options[index].value;
  std::string names;
  for (const OptionElement& option : p.options) names += (names.empty() ? "" : ", ") + Quoted(option.name);
  throw std::invalid_argument("parameter '" + p.name + "' has no option '" + text + "' (options: " + names +
                              ", or an index below " + std::to_string(p.options.size()) + ")");
}

float ParseNumber(const ParameterDescription& p, const std::string& text) {
  float value = 0.0f;
  if (!ParseFloat(text, value)) {
    throw std::invalid_argument("parameter '" + p.name + "' needs a number, not '" + text + "'");
  }
  if (p.type == ffgl::FF_TYPE_INTEGER && std::floor(value) != value) {
    throw std::invalid_argument("parameter '" + p.name + "' needs a whole number, not '" + text + "'");
  }
  if (value < p.min || value > p.max) {
    throw std::invalid_argument("parameter '" + p.name + "' takes values in " + FormatFloat(p.min) + ".." +
                                FormatFloat(p.max) + ", not " + text);
  }
  return value;
}

}  // namespace

ParameterSetting ParseParameterSetting(const std::vector<ParameterDescription>& parameters,
                                       const std::string& assignment) {
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    throw std::invalid_argument("--set needs Name=value, not '" + assignment + "'");
  }
  const std::string name = assignment.substr(0, equals);
  const std::string text = assignment.substr(equals + 1);
  const ParameterDescription* p = FindParameter(parameters, name);
  if (!p) throw std::invalid_argument("unknown parameter '" + name + "'");

  ParameterSetting setting;
  setting.index = p->index;
  if (p->CarriesText()) {
    setting.text = text;
  } else if (p->type == ffgl::FF_TYPE_OPTION) {
    setting.value = ParseOption(*p, text);
  } else if (p->type == ffgl::FF_TYPE_BUFFER) {
    throw std::invalid_argument("parameter '" + p->name + "' is a buffer and cannot be set");
  } else {
    setting.value = ParseNumber(*p, text);
  }
  return setting;
}
