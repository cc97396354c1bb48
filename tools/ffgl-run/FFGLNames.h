// Readable names for FFGL function, parameter-type and plug-in-type codes.
#pragma once

#include <cstdint>
#include <string>

// "PROCESS_OPENGL" for 17; "function <code>" for codes without a name.
std::string FunctionName(uint32_t code);

// "standard" for 10; "unknown" for codes without a name.
const char* ParameterTypeName(uint32_t type);

// "effect" for 0; "unknown" for codes without a name.
const char* PluginTypeName(uint32_t type);
