// `--set` parsing.
#include "ParameterValue.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "InfoReport.h"
#include "ffgl/FFGLTypes.h"

namespace {

// Turns one Name=value argument into a ParameterSetting. ParseParameterSetting splits the
// argument, finds the parameter and picks a parser by its type; bad input ends in
// std::invalid_argument. FindParameter checks the names of all parameters before it looks at
// display names, so a display name cannot hide another parameter's real name. Both passes compare
// exactly, letter case included, and the first match wins. The pointer it returns points into the
// caller's vector.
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

// Edit distance between two names, ignoring letter case: how many single-letter insertions,
// deletions and substitutions turn one into the other.
size_t NameDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  // Row zero: building the first j letters of b from nothing takes j insertions. A single row is
  // enough, because a cell depends only on its left, upper and upper-left neighbours.
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      // Here row[j] still holds the previous row (deletion), row[j - 1] already holds the current
      // one (insertion), and diagonal stands for a match or a substitution. It was saved because
      // the last step overwrote that cell. "blur" against "Blue" ends at 1: three letters match
      // and one is substituted.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "unknown parameter 'X'" with up to three parameter names that are a few edits away from it.
std::string UnknownParameter(const std::vector<ParameterDescription>& parameters, const std::string& name) {
  // Names of up to seven letters allow three edits, longer ones half their length: a 12-letter
  // name allows six.
  const size_t reach = std::max<size_t>(3, name.size() / 2);
  std::vector<std::pair<size_t, const ParameterDescription*>> near;
  for (const ParameterDescription& p : parameters) {
    const size_t distance = NameDistance(name, p.name);
    if (distance <= reach) near.emplace_back(distance, &p);
  }
  // The stable sort keeps equally distant names in the order of the parameter list.
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string message = "unknown parameter '" + name + "'";
  if (near.empty()) return message + " (ffgl-run info <plugin> lists them)";
  message += " (closest: ";
  for (size_t i = 0; i < near.size() && i < 3; ++i) message += (i ? ", " : "") + near[i].second->name;
  return message + ")";
}

// The whole text must be a number: "0.5x" stops at the x and is refused. strtof accepts "inf" and
// "nan" without an error, so isfinite turns those away, while errno catches overflow such as 1e50.
// value may have been written even when the result is false.
bool ParseFloat(const std::string& text, float& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtof(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(value);
}

// Accepts digits only, so signs and spaces fail. The limit of nine digits keeps the sum at
// 999999999 or less, which fits even a 32-bit size_t. Leading zeros are fine: "02" means 2.
bool ParseIndex(const std::string& text, size_t count, size_t& index) {
  if (text.empty() || text.size() > 9) return false;
  index = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  return index < count;
}

// Element names win over indexes. With elements named "2", "4" and "8", the text "2" picks the
// first one, while "1" matches no name and picks the second by index. The result is the element's
// value, which need not equal its position.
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
  // Both ends of the range are allowed.
  if (value < p.min || value > p.max) {
    throw std::invalid_argument("parameter '" + p.name + "' is out of range: it takes values in " +
                                FormatFloat(p.min) + ".." + FormatFloat(p.max) + ", not " + text);
  }
  return value;
}

}  // namespace

ParameterSetting ParseParameterSetting(const std::vector<ParameterDescription>& parameters,
                                       const std::string& assignment) {
  // Only the first '=' splits, so a value may contain more: "Title=a=b" sets Title to "a=b". An
  // empty value is kept for text parameters and refused by ParseNumber.
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    throw std::invalid_argument("--set needs Name=value, not '" + assignment + "'");
  }
  const std::string name = assignment.substr(0, equals);
  const std::string text = assignment.substr(equals + 1);
  const ParameterDescription* p = FindParameter(parameters, name);
  if (!p) throw std::invalid_argument(UnknownParameter(parameters, name));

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
