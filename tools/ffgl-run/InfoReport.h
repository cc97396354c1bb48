// The text report of `ffgl-run info`. Its bytes depend only on what the plug-in answers, so the
// Linux and Windows builds print the same report for the same plug-in.
#pragma once

#include <string>

#include "PluginMetadata.h"

std::string FormatInfoReport(const PluginDescription& description);

// A float as printf's %g, with fixed spellings for infinities and NaN (C libraries differ there).
std::string FormatFloat(float value);

// Text in double quotes; quotes, backslashes and control bytes escaped.
std::string Quoted(const std::string& text);
