// Kest_PinpointBox: the call-out effect. Everything that makes it this effect is settled in its
// constructor: its own parameters and the framework setup with its shader body.
#pragma once

#include "FXBase.h"

class Kest_PinpointBox : public fx::FXBase {
 public:
  Kest_PinpointBox();
};
