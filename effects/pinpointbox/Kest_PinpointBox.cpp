// Kest_PinpointBox construction: 17 parameters, five two-line caption slots, then the framework
// setup.
#include "Kest_PinpointBox.h"

namespace pinpointsrc {
extern const char pinpointbox[];
}

using ffglqs::ParamOption;
using ffglqs::ParamRange;

namespace {
constexpr bool kMake3D = true;
constexpr int kDefaultDebrisMaterial = 0;
constexpr int kScopePresetFullFrame = 2;
constexpr int kLinesPerSlot = 2;
constexpr bool kWithFont = true;
constexpr int kLogoPlaceWithText = 1;
constexpr int kFontDefault = 0;
}  // namespace

Kest_PinpointBox::Kest_PinpointBox() {
  AddParam(ParamOption::Create("Blob_Source", {"Motion", "Bright", "Person"}, 2));
  AddParam(ParamRange::Create("Threshold", 0.5f, {0.02f, 0.98f}));
  AddParam(ParamRange::Create("Max_Blobs", 1.0f, {1.0f, 16.0f}));
  AddParam(ParamRange::Create("Blob_Smooth", 0.6f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Zoom", 2.0f, {1.0f, 5.0f}));
  AddParam(ParamRange::Create("Panel", 0.2f, {0.08f, 0.4f}));
  AddParam(ParamRange::Create("Line", 1.5f, {0.5f, 5.0f}));
  AddParam(ParamRange::Create("Hue", 0.36f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("HUD", 1.0f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Text_Size", 1.0f, {0.3f, 3.0f}));
  AddParam(ParamRange::Create("Text_Bold", 1.0f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Panel_Bar", 0.0f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Insets", 2.0f, {1.0f, 3.0f}));
  AddParam(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Motion_Decay", 0.9f, {0.0f, 0.99f}));
  AddParam(ParamRange::Create("Volume_3D", 0.0f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Mix", 1.0f, {0.0f, 1.0f}));

  // Caption lines 0-7 sit in the screen corners, 8 and 9 are the hashtags over the panels.
  RegisterCaptions({{"Top_Left", "CCTV 04|KAVORA", kLinesPerSlot},
                    {"Top_Right", "CAMERA|{TIME}", kLinesPerSlot},
                    {"Bottom_Left", "2/2 SCANNED|KAVORA", kLinesPerSlot},
                    {"Bottom_Right", "EYES ON THE MOVE|LIVE FROM THE FLOOR", kLinesPerSlot},
                    {"Tags", "#TRACKED|#INFRAME", kLinesPerSlot}},
                   kWithFont, kLogoPlaceWithText, kFontDefault);

  // The volume shading exists in the program only while Volume_3D is on, and the overlays are
  // drawn only where they reach (the body defines fxOverlayParts and fxOverlayLayer).
  AddVariantSwitch("FX_VOLUME_ON", "Volume_3D");
  EnableOverlaySplit();
  // The corner captions are drawn into the overlay layer when they change, not for every frame.
  EnableOverlayLayer({"Text_Size", "Text_Bold"}, {"HUD"});

  SetupEffect(pinpointsrc::pinpointbox, kMake3D, kDefaultDebrisMaterial, kScopePresetFullFrame);
}
