// Parsing of `--set Name=value` into the value the host sends with SET_PARAMETER.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PluginMetadata.h"

struct ParameterSetting {
  uint32_t index = 0;
  float value = 0.0f;  // float-valued parameters (for options: the chosen element's value)
  std::string text;    // text and file parameters
};

// Finds the parameter by name (then by display name) and parses the value for its type: a number
// for float-valued types (whole for integers, within the reported range), an element name or
// element index for options, the text as is for text and file parameters. Throws
// std::invalid_argument with a message naming the problem: an unknown name comes with the closest
// parameter names, a value out of range with the range, an unknown option with the options.
ParameterSetting ParseParameterSetting(const std::vector<ParameterDescription>& parameters,
                                       const std::string& assignment);
