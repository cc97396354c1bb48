// The global metadata queries.
#include "PluginMetadata.h"

#include <algorithm>

namespace {

// Asks a plug-in what it reports about itself and copies the answers into plain structs.
// DescribePlugin reads the general data and capabilities, then runs DescribeParameter for each
// index below the reported count. It needs Plugin::Initialise to have run, since it starts from
// Info(). The queries other than the range one use checked calls, so a single failure ends the
// whole description with an exception. Those that take an instance are given null here, which asks
// without any instance.
std::string ForParameter(uint32_t index) { return "for parameter " + std::to_string(index); }

// Copies the string at once, so it does not matter if the plug-in reuses its buffer for the next
// answer. The pointer must not be null; CallForPointer has already thrown in that case.
std::string Text(const void* pointer) { return static_cast<const char*>(pointer); }

std::string QueryStringBuffer(Plugin& plugin, uint32_t code, uint32_t index, void* instance) {
  // The plug-in writes at most maxToWrite bytes and adds a NUL only when shorter, so the buffer
  // keeps one extra zero byte; a parameter without a group leaves the buffer untouched.
  char buffer[257] = {};
  ffgl::GetStringStruct query = {};
  query.parameterNumber = index;
  query.stringBuffer.address = buffer;
  query.stringBuffer.maxToWrite = sizeof buffer - 1;
  plugin.CallForSuccess(code, MixedPointer(&query), instance, ForParameter(index));
  return buffer;
}

std::string QueryGroup(Plugin& plugin, uint32_t index) {
  return QueryStringBuffer(plugin, ffgl::FF_GET_PARAM_GROUP, index, nullptr);
}

ParameterDescription DescribeParameter(Plugin& plugin, uint32_t index) {
  ParameterDescription parameter;
  parameter.index = index;
  const std::string context = ForParameter(index);
  parameter.name =
      Text(plugin.CallForPointer(ffgl::FF_GET_PARAMETER_NAME, MixedUInt(index), nullptr, context));
  parameter.type = plugin.CallForValue(ffgl::FF_GET_PARAMETER_TYPE, MixedUInt(index), nullptr, context);
  // The type has to be read before the default, because it decides the form of the reply: a
  // pointer for text, or the bits of a float in an integer. A default of 1.0 arrives as
  // 0x3F800000.
  if (parameter.CarriesText()) {
    parameter.defaultText =
        Text(plugin.CallForPointer(ffgl::FF_GET_PARAMETER_DEFAULT, MixedUInt(index), nullptr, context));
  } else {
    parameter.defaultValue = ffgl::BitsFloat(
        plugin.CallForValue(ffgl::FF_GET_PARAMETER_DEFAULT, MixedUInt(index), nullptr, context));
    // The plug-in writes its answer into this struct. The call is unchecked because a refusal is
    // allowed, and min and max are copied only on FF_SUCCESS, so a refusal leaves the parameter's
    // own limits alone.
    ffgl::GetRangeStruct range = {index, 0.0f, 1.0f};
    // Hosts fall back to 0..1 when a plug-in does not answer the range query.
    if (plugin.Call(ffgl::FF_GET_RANGE, MixedPointer(&range), nullptr).UIntValue == ffgl::FF_SUCCESS) {
      parameter.min = range.min;
      parameter.max = range.max;
    }
  }
  parameter.group = QueryGroup(plugin, index);
  parameter.displayName = QueryDisplayName(plugin, index, nullptr);
  if (parameter.type == ffgl::FF_TYPE_OPTION) parameter.options = QueryOptions(plugin, index, nullptr);
  if (parameter.type == ffgl::FF_TYPE_FILE) {
    const uint32_t count =
        plugin.CallForValue(ffgl::FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, MixedUInt(index), nullptr, context);
    for (uint32_t i = 0; i < count; ++i) {
      ffgl::GetFileExtensionStruct query = {index, i};
      parameter.extensions.push_back(Text(plugin.CallForPointer(ffgl::FF_GET_FILE_PARAMETER_EXTENSION,
                                                                MixedPointer(&query), nullptr, context)));
    }
  }
  parameter.visible = QueryVisibility(plugin, index, nullptr);
  return parameter;
}

}  // namespace

// This one test decides how the default is queried, how the report prints the parameter and how
// --set reads its value.
bool ParameterDescription::CarriesText() const {
  return type == ffgl::FF_TYPE_TEXT || type == ffgl::FF_TYPE_FILE;
}

std::string QueryDisplayName(Plugin& plugin, uint32_t index, void* instance) {
  return QueryStringBuffer(plugin, ffgl::FF_GET_PARAM_DISPLAY_NAME, index, instance);
}

bool QueryVisibility(Plugin& plugin, uint32_t index, void* instance) {
  // A reply of FF_FAIL throws before the comparison; other values except FF_FALSE count as
  // visible.
  return plugin.CallForValue(ffgl::FF_GET_PARAMETER_VISIBILITY, MixedUInt(index), instance,
                             ForParameter(index)) != ffgl::FF_FALSE;
}

std::vector<OptionElement> QueryOptions(Plugin& plugin, uint32_t index, void* instance) {
  const std::string context = ForParameter(index);
  const uint32_t count =
      plugin.CallForValue(ffgl::FF_GET_NUM_PARAMETER_ELEMENTS, MixedUInt(index), instance, context);
  // Elements are filled in by position, so a count of zero gives an empty list.
  std::vector<OptionElement> options(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Holds the parameter and the element index; the same struct serves both the name and the
    // value query.
    ffgl::GetParameterElementStruct query = {index, i};
    options[i].name = Text(
        plugin.CallForPointer(ffgl::FF_GET_PARAMETER_ELEMENT_NAME, MixedPointer(&query), instance, context));
    options[i].value = ffgl::BitsFloat(
        plugin.CallForValue(ffgl::FF_GET_PARAMETER_ELEMENT_VALUE, MixedPointer(&query), instance, context));
  }
  return options;
}

std::string UniqueId(const ffgl::PluginInfoStruct& info) {
  // The explicit length takes the whole array, so an ID without a closing NUL is read correctly
  // and any NUL bytes inside it are kept.
  return std::string(info.PluginUniqueID, sizeof info.PluginUniqueID);
}

std::string PluginName(const ffgl::PluginInfoStruct& info) {
  // A name that fills the array has no NUL. The search then returns the end of the array, so the
  // string stops there and does not run on into other memory.
  const char* end = std::find(info.PluginName, info.PluginName + sizeof info.PluginName, '\0');
  return std::string(info.PluginName, end);
}

PluginDescription DescribePlugin(Plugin& plugin) {
  PluginDescription description;
  description.info = plugin.Info();
  const auto* extended = static_cast<const ffgl::PluginExtendedInfoStruct*>(
      plugin.CallForPointer(ffgl::FF_GET_EXTENDED_INFO, MixedUInt(0), nullptr));
  description.majorVersion = extended->PluginMajorVersion;
  description.minorVersion = extended->PluginMinorVersion;
  // Either text may be null, which std::string cannot be built from, so null becomes an empty
  // string.
  description.description = extended->Description ? extended->Description : "";
  description.about = extended->About ? extended->About : "";

  // The context carries the capability code, so an error message tells which of the queries
  // failed.
  auto capability = [&plugin](uint32_t code) {
    return plugin.CallForValue(ffgl::FF_GET_PLUGIN_CAPS, MixedUInt(code), nullptr,
                               "for capability " + std::to_string(code));
  };
  description.capSetTime = capability(ffgl::FF_CAP_SET_TIME);
  description.capTopLeftOrientation = capability(ffgl::FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION);
  description.capMinimumInputs = capability(ffgl::FF_CAP_MINIMUM_INPUT_FRAMES);
  description.capMaximumInputs = capability(ffgl::FF_CAP_MAXIMUM_INPUT_FRAMES);

  const uint32_t count = plugin.CallForValue(ffgl::FF_GET_NUM_PARAMETERS, MixedUInt(0), nullptr);
  // Going in index order puts each parameter at the vector position equal to its index.
  for (uint32_t i = 0; i < count; ++i) description.parameters.push_back(DescribeParameter(plugin, i));
  return description;
}
