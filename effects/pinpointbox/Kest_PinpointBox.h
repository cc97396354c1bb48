// Kest_PinpointBox: the call-out effect. Everything that makes it this effect is settled in its
// constructor: its own parameters, its caption slots and the framework setup with its shader body.
#pragma once

#include "BlobFX.h"
#include "Branded.h"

class Kest_PinpointBox : public brand::Branded<fx::BlobFX> {
 public:
  Kest_PinpointBox();
};
