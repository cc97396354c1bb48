// The parameter sets the frame benchmark runs: one "Name=value" line each (the defaults first),
// resolved against the plug-in, skipping with a reason those it cannot run yet.
#pragma once

#include <string>
#include <vector>

#include "ParameterValue.h"
#include "TimedInstance.h"

inline const char* const kParameterSets[] = {
    "",  // the defaults
    "HUD=0", "Insets=3", "Studio_3D=1", "Volume_3D=1", "Material=Sparks",
};

struct ChosenSet {
  std::string label;                       // the assignment, or "defaults"
  std::vector<ParameterSetting> settings;  // empty for the defaults
  std::string skipped;                     // why the set is not run; empty when it is
};

// A set is skipped when the plug-in has no such parameter or value, or when the value changes
// nothing yet: an instance with the set and one with the defaults render the same clip frames at
// a small size, and pictures that agree on every frame (within the noise between two instances)
// mean no effect.
std::vector<ChosenSet> ChooseParameterSets(LoadedPlugin& plugin);
