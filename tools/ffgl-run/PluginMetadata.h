// What a plug-in says about itself through the global queries: identity, capabilities and
// parameters. The per-item queries also take an instance, for re-reading after parameter events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Plugin.h"

struct OptionElement {
  std::string name;
  float value = 0.0f;
};

struct ParameterDescription {
  uint32_t index = 0;
  std::string name;
  std::string displayName;
  uint32_t type = 0;
  float defaultValue = 0.0f;  // float-valued parameters
  std::string defaultText;    // text and file parameters
  float min = 0.0f;
  float max = 1.0f;
  std::vector<OptionElement> options;   // option parameters
  std::vector<std::string> extensions;  // file parameters
  std::string group;
  bool visible = true;

  // Text and file parameters carry a char*; every other type carries float bits.
  bool CarriesText() const;
};

struct PluginDescription {
  ffgl::PluginInfoStruct info = {};
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  std::string description;
  std::string about;
  uint32_t capSetTime = 0;
  uint32_t capTopLeftOrientation = 0;
  uint32_t capMinimumInputs = 0;
  uint32_t capMaximumInputs = 0;
  std::vector<ParameterDescription> parameters;
};

// Runs the global metadata queries with a null instance, in the order hosts use. The plug-in
// must be initialised.
PluginDescription DescribePlugin(Plugin& plugin);

std::string QueryDisplayName(Plugin& plugin, uint32_t index, void* instance);
bool QueryVisibility(Plugin& plugin, uint32_t index, void* instance);
std::vector<OptionElement> QueryOptions(Plugin& plugin, uint32_t index, void* instance);

// The unique ID (4 bytes) and name (16 bytes, NUL-padded) of the info record as strings.
std::string UniqueId(const ffgl::PluginInfoStruct& info);
std::string PluginName(const ffgl::PluginInfoStruct& info);
