// Readable names for FFGL codes, used in reports and error messages.
#include "FFGLNames.h"

#include "ffgl/FFGLTypes.h"

// Turns numeric FFGL codes into text through plain switches, with no shared state and no required
// call order. A function code without a case falls out of its switch and is reported with its
// number, which is why that lookup builds a std::string. The parameter-type and plug-in-type
// lookups return string literals instead, so their callers have nothing to free, but an unlisted
// code becomes a fixed word and its number is lost.
std::string FunctionName(uint32_t code) {
  using namespace ffgl;
  // Function names are the constants without their FF_ prefix, apart from FF_INITIALISE_V1. A new
  // code needs its own case here, otherwise it shows up only as a number.
  switch (code) {
    case FF_GET_INFO:
      return "GET_INFO";
    // The V1 code drops its suffix while FF_INITIALISE_V2 keeps it, so the two stay
    // distinguishable in reports.
    case FF_INITIALISE_V1:
      return "INITIALISE";
    case FF_DEINITIALISE:
      return "DEINITIALISE";
    case FF_GET_NUM_PARAMETERS:
      return "GET_NUM_PARAMETERS";
    case FF_GET_PARAMETER_NAME:
      return "GET_PARAMETER_NAME";
    case FF_GET_PARAMETER_DEFAULT:
      return "GET_PARAMETER_DEFAULT";
    case FF_GET_PARAMETER_DISPLAY:
      return "GET_PARAMETER_DISPLAY";
    case FF_SET_PARAMETER:
      return "SET_PARAMETER";
    case FF_GET_PARAMETER:
      return "GET_PARAMETER";
    case FF_GET_PLUGIN_CAPS:
      return "GET_PLUGIN_CAPS";
    case FF_GET_EXTENDED_INFO:
      return "GET_EXTENDED_INFO";
    case FF_GET_PARAMETER_TYPE:
      return "GET_PARAMETER_TYPE";
    case FF_GET_INPUT_STATUS:
      return "GET_INPUT_STATUS";
    case FF_PROCESS_OPENGL:
      return "PROCESS_OPENGL";
    case FF_INSTANTIATE_GL:
      return "INSTANTIATE_GL";
    case FF_DEINSTANTIATE_GL:
      return "DEINSTANTIATE_GL";
    case FF_SET_TIME:
      return "SET_TIME";
    case FF_CONNECT:
      return "CONNECT";
    case FF_DISCONNECT:
      return "DISCONNECT";
    case FF_RESIZE:
      return "RESIZE";
    case FF_GET_NUM_PARAMETER_ELEMENTS:
      return "GET_NUM_PARAMETER_ELEMENTS";
    case FF_GET_PARAMETER_USAGE:
      return "GET_PARAMETER_USAGE";
    case FF_GET_PLUGIN_SHORT_NAME:
      return "GET_PLUGIN_SHORT_NAME";
    case FF_INITIALISE_V2:
      return "INITIALISE_V2";
    case FF_GET_PARAMETER_ELEMENT_NAME:
      return "GET_PARAMETER_ELEMENT_NAME";
    case FF_GET_PARAMETER_ELEMENT_VALUE:
      return "GET_PARAMETER_ELEMENT_VALUE";
    case FF_SET_PARAMETER_ELEMENT_VALUE:
      return "SET_PARAMETER_ELEMENT_VALUE";
    case FF_SET_BEATINFO:
      return "SET_BEATINFO";
    case FF_SET_HOSTINFO:
      return "SET_HOSTINFO";
    case FF_SET_SAMPLERATE:
      return "SET_SAMPLERATE";
    case FF_GET_RANGE:
      return "GET_RANGE";
    case FF_GET_THUMBNAIL:
      return "GET_THUMBNAIL";
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
      return "GET_NUM_FILE_PARAMETER_EXTENSIONS";
    case FF_GET_FILE_PARAMETER_EXTENSION:
      return "GET_FILE_PARAMETER_EXTENSION";
    case FF_GET_PARAMETER_VISIBILITY:
      return "GET_PARAMETER_VISIBILITY";
    case FF_GET_PARAMETER_EVENTS:
      return "GET_PARAMETER_EVENTS";
    case FF_GET_NUM_ELEMENT_SEPARATORS:
      return "GET_NUM_ELEMENT_SEPARATORS";
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
      return "GET_SEPARATOR_ELEMENT_INDEX";
    case FF_ENABLE_PLUGIN_CAP:
      return "ENABLE_PLUGIN_CAP";
    case FF_GET_PARAM_GROUP:
      return "GET_PARAM_GROUP";
    case FF_GET_PARAM_DISPLAY_NAME:
      return "GET_PARAM_DISPLAY_NAME";
  }
  // Reached only when no case matched: a code of 999 without a case would give "function 999".
  return "function " + std::to_string(code);
}

// The returned literal lives as long as the program, so the pointer may be kept. A caller that
// wants an unlisted type's number in its message has to print it itself.
const char* ParameterTypeName(uint32_t type) {
  using namespace ffgl;
  switch (type) {
    case FF_TYPE_BOOLEAN:
      return "boolean";
    case FF_TYPE_EVENT:
      return "event";
    case FF_TYPE_RED:
      return "red";
    case FF_TYPE_GREEN:
      return "green";
    case FF_TYPE_BLUE:
      return "blue";
    // The two position types are spelled out as words rather than following the constant's
    // spelling.
    case FF_TYPE_XPOS:
      return "x position";
    case FF_TYPE_YPOS:
      return "y position";
    case FF_TYPE_STANDARD:
      return "standard";
    case FF_TYPE_OPTION:
      return "option";
    case FF_TYPE_BUFFER:
      return "buffer";
    case FF_TYPE_INTEGER:
      return "integer";
    case FF_TYPE_FILE:
      return "file";
    case FF_TYPE_TEXT:
      return "text";
    case FF_TYPE_HUE:
      return "hue";
    case FF_TYPE_SATURATION:
      return "saturation";
    case FF_TYPE_BRIGHTNESS:
      return "brightness";
    case FF_TYPE_ALPHA:
      return "alpha";
  }
  return "unknown";
}

// Works like ParameterTypeName: a matching case returns its literal, and other values drop out of
// the switch to "unknown".
const char* PluginTypeName(uint32_t type) {
  switch (type) {
    case ffgl::FF_EFFECT:
      return "effect";
    case ffgl::FF_SOURCE:
      return "source";
    case ffgl::FF_MIXER:
      return "mixer";
  }
  return "unknown";
}
