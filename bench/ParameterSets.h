// The parameter sets the frame benchmark runs: one line each of "Name=value" assignments joined by
// ';' (the defaults first), resolved against the plug-in, skipping with a reason those it cannot
// run yet. A line that begins with "matte:" runs over the walker with his matte in the input's
// alpha (the person mask then has an outline to shed debris from); "{logo}" stands for a logo
// picture the benchmark writes.
#pragma once

#include <string>
#include <vector>

#include "ParameterValue.h"
#include "TimedInstance.h"

inline const char* const kParameterSets[] = {
    "",  // the defaults
    "HUD=0",
    "Insets=3;Panel_Bar=1",
    "Studio_3D=1",
    "Volume_3D=1",
    "Scope=Person;Mask_Source=Background",
    "matte:Scope=Person;Material=Sand Dust;Debris=1",
    "Logo={logo}",
    "matte:Studio_3D=1;Volume_3D=1;Insets=3;Panel_Bar=1;Scope=Person;Mask_Source=Background;Material=Sand "
    "Dust;Debris=1;Logo={logo}",
    "matte:Scope=Person",
    "matte:Scope=Person;Mask_Source=Person Model",
};

struct ChosenSet {
  std::string label;                       // the line, or "defaults"
  std::vector<ParameterSetting> settings;  // empty for the defaults
  bool matte = false;                      // the input carries the walker's matte in its alpha
  std::string skipped;                     // why the set is not run; empty when it is
};

// The settings and the input of line `text` (throws std::invalid_argument as
// ParseParameterSetting does).
ChosenSet ResolveParameterSet(const std::vector<ParameterDescription>& parameters, const std::string& text);

// A set is skipped when the plug-in has no such parameter or value, or when the value changes
// nothing yet: an instance with the set and one with the defaults render the same clip frames at
// a small size, and pictures that agree on every frame (within the noise between two instances)
// mean no effect.
std::vector<ChosenSet> ChooseParameterSets(LoadedPlugin& plugin);
