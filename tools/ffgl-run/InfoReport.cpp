// Formatting of the plug-in report.
#include "InfoReport.h"

#include <cmath>
#include <cstdio>

#include "FFGLNames.h"
#include "ffgl/FFGLTypes.h"

namespace {

// Turns a PluginDescription into indented, line-based text. FormatInfoReport writes the plug-in
// and capability sections, then passes the growing string to AppendParameter for each parameter in
// vector order. Names and other texts from the plug-in go through Quoted and floats through
// FormatFloat, so a control byte in a name cannot break a line. Nothing here calls the plug-in;
// the description must already be filled in.
std::string Format(const char* format, unsigned a, unsigned b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

void AppendParameter(std::string& out, const ParameterDescription& p) {
  out += "  " + std::to_string(p.index) + " " + Quoted(p.name) + "\n";
  out += "    display name: " + Quoted(p.displayName) + "\n";
  out += "    type: " + std::string(ParameterTypeName(p.type)) + " (" + std::to_string(p.type) + ")\n";
  if (p.CarriesText()) {
    out += "    default: " + Quoted(p.defaultText) + "\n";
  } else {
    out += "    default: " + FormatFloat(p.defaultValue) + "\n";
  }
  // An option lists its elements in place of a range. Text and file parameters get neither, since
  // their value is not a float.
  if (p.type == ffgl::FF_TYPE_OPTION) {
    out += "    options: " + std::to_string(p.options.size()) + "\n";
    for (size_t i = 0; i < p.options.size(); ++i) {
      out += "      " + std::to_string(i) + " " + Quoted(p.options[i].name) + " = " +
             FormatFloat(p.options[i].value) + "\n";
    }
  } else if (!p.CarriesText()) {
    out += "    range: " + FormatFloat(p.min) + ".." + FormatFloat(p.max) + "\n";
  }
  if (p.type == ffgl::FF_TYPE_FILE) {
    out += "    extensions:";
    for (const std::string& extension : p.extensions) out += " " + Quoted(extension);
    out += "\n";
  }
  out += "    group: " + Quoted(p.group) + "\n";
  out += std::string("    visible: ") + (p.visible ? "yes" : "no") + "\n";
}

}  // namespace

std::string FormatFloat(float value) {
  // NaN compares false with everything, so it cannot share the sign test below; its sign is
  // dropped.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[32];
  // %g keeps six significant digits: 0.1f prints as 0.1 and 1234567 as 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  // The loop variable is unsigned because a UTF-8 byte such as 0xC3 would be negative as a signed
  // char and pass the c < 0x20 test. As it is, bytes from 0x80 up are copied unchanged.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      // A tab becomes the four characters \x09, which fit the buffer with their NUL.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string FormatInfoReport(const PluginDescription& d) {
  std::string out = "plugin\n";
  out += "  unique id: " + Quoted(UniqueId(d.info)) + "\n";
  out += "  name: " + Quoted(PluginName(d.info)) + "\n";
  out += "  api version: " + Format("%u.%u", d.info.APIMajorVersion, d.info.APIMinorVersion) + "\n";
  out += "  type: " + std::string(PluginTypeName(d.info.PluginType)) + " (" +
         std::to_string(d.info.PluginType) + ")\n";
  out += "  plugin version: " + Format("%u.%u", d.majorVersion, d.minorVersion) + "\n";
  out += "  description: " + Quoted(d.description) + "\n";
  out += "  about: " + Quoted(d.about) + "\n";
  out += "capabilities\n";
  out += "  set time (5): " + std::to_string(d.capSetTime) + "\n";
  out += "  minimum input frames (10): " + std::to_string(d.capMinimumInputs) + "\n";
  out += "  maximum input frames (11): " + std::to_string(d.capMaximumInputs) + "\n";
  out += "  top-left texture orientation (16): " + std::to_string(d.capTopLeftOrientation) + "\n";
  out += "parameters: " + std::to_string(d.parameters.size()) + "\n";
  for (const ParameterDescription& parameter : d.parameters) AppendParameter(out, parameter);
  return out;
}
