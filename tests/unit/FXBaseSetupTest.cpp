// Framework parameter table, its conditions and presets, display names and the inertia text rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FXBase.h"
#include "Kest_PinpointBox.h"

namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

// Builds small effects in memory and inspects the parameter table, flags and shader text that
// setup leaves behind. An effect adds its own parameters first and then calls SetupEffect, which
// appends the framework's; the order matters, because setup looks at what is already there to
// decide which generic controls to add. A real effect, Kest_PinpointBox, then goes through the
// same checks. No frame is rendered.
class TestEffect : public fx::FXBase {
 public:
  TestEffect(const std::string& code, bool ownMotionSens, bool make3D, int debris, int scope) {
    // Added before setup so that the framework finds the name taken and leaves out its generic
    // motion controls.
    if (ownMotionSens) AddParam(ParamRange::Create("Motion_Sens", 0.3f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("My__Double", 0.5f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Plain", 0.5f, {0.0f, 1.0f}));
    SetupEffect(code, make3D, debris, scope);
  }
};

class EmptyEffect : public fx::FXBase {
 public:
  // Adds nothing of its own, so its whole parameter list comes from the framework.
  EmptyEffect() { SetupEffect("void main() { fragColor = vec4(0.0); }", false, 0, 0); }
};

// Keeps table order, so comparing the result checks positions as well as presence.
std::vector<std::string> Names(const ffglqs::Plugin& p) {
  std::vector<std::string> names;
  for (size_t i = 0; i < p.GetNumParams(); ++i) names.push_back(p.GetParam(i)->GetName());
  return names;
}

// The name must exist: GetParam gives a null pointer for an unknown name, and this dereferences it
// without a check.
float Default(const ffglqs::Plugin& p, const char* name) { return p.GetParam(name)->GetDefault(); }

TEST(FXBaseSetup, EffectWithoutParametersGetsGenericMotionControls) {
  EmptyEffect e;
  const std::vector<std::string> expected = {
      "Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay", "Debris", "Collide", "Ground",
      "Material", "Edge_Smooth", "Inertia", "Scope", "Mask_Source", "Luma_Key", "Render_Scale"};
  // The exact list also shows that Studio_3D is absent when 3D is not requested.
  EXPECT_EQ(Names(e), expected);
  EXPECT_TRUE(e.GenericMotionRevealFlag());
  EXPECT_TRUE(e.MotionFieldFlag());
  EXPECT_TRUE(e.GenericInertiaFlag());
  // The flags must agree with the switches written into the shader text, since the shader sees
  // only the defines.
  EXPECT_NE(e.GetFragmentShader().find("#define FX_MOTION_REVEAL 1"), std::string::npos);
  EXPECT_NE(e.GetFragmentShader().find("#define FX_GENERIC_INERTIA 1"), std::string::npos);
  EXPECT_FLOAT_EQ(Default(e, "Motion_Decay"), 0.92f);
  EXPECT_FLOAT_EQ(e.GetParam("Motion_Decay")->GetRangeMax(), 0.99f);
  EXPECT_FLOAT_EQ(e.GetParam("Inertia")->GetRangeMax(), 2.0f);
  EXPECT_EQ(e.GetParam("Material")->GetOptions().size(), 12u);
  EXPECT_EQ(e.GetParam("Render_Scale")->GetOptions(),
            (std::vector<std::string>{"Auto", "Full", "75%", "50%"}));
  EXPECT_EQ(e.GetParam("Mask_Source")->GetOptions(),
            (std::vector<std::string>{"Alpha (QorAlpha)", "Luma Key", "Background", "Person Model"}));
}

TEST(FXBaseSetup, OwnMotionSensSuppressesGenericControls) {
  // Asks for 3D and preset 2, and brings its own Motion_Sens.
  TestEffect e("void main() {}", true, true, 0, 2);
  const std::vector<std::string> names = Names(e);
  EXPECT_EQ(names[0], "Motion_Sens");
  // The effect's own control must be neither duplicated nor replaced.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Motion_Sens"), 1);
  EXPECT_EQ(e.GetParam("Motion_Mode"), nullptr);
  EXPECT_EQ(e.GetParam("Motion_Decay"), nullptr);
  EXPECT_FALSE(e.GenericMotionRevealFlag());
  EXPECT_FALSE(e.MotionFieldFlag());  // keeps whatever the effect set itself
  EXPECT_NE(e.GetFragmentShader().find("#define FX_MOTION_REVEAL 0"), std::string::npos);
  // The effect's three parameters take positions 0 to 2, so the framework's first one lands at 3.
  EXPECT_EQ(names[3], "Studio_3D");
}

TEST(FXBaseSetup, ScopePresetsAndDebrisClamp) {
  // Preset 2 gives scope 0 and preset 1 gives scope 1 with mask source 1. Preset 0 gives scope 1
  // with mask source 0, and the unknown value 7 ends up the same way.
  const struct {
    int preset;
    float scope, maskSource;
  } presets[] = {{2, 0.0f, 0.0f}, {1, 1.0f, 1.0f}, {0, 1.0f, 0.0f}, {7, 1.0f, 0.0f}};
  for (const auto& c : presets) {
    TestEffect e("", true, false, 0, c.preset);
    EXPECT_FLOAT_EQ(Default(e, "Scope"), c.scope) << c.preset;
    EXPECT_FLOAT_EQ(Default(e, "Mask_Source"), c.maskSource) << c.preset;
  }
  // The material is held within 0 to 9: -3 becomes 0, 12 becomes 9, and 4 passes unchanged.
  EXPECT_EQ(TestEffect("", true, false, -3, 0).DefaultDebrisMaterial(), 0);
  EXPECT_EQ(TestEffect("", true, false, 12, 0).DefaultDebrisMaterial(), 9);
  EXPECT_EQ(TestEffect("", true, false, 4, 0).DefaultDebrisMaterial(), 4);
  EXPECT_EQ(TestEffect("", true, false, 0, 0).GetParam("Studio_3D"), nullptr);
}

TEST(FXBaseSetup, InertiaTextRule) {
  // The rule searches the plain source text, comments included, and is case-sensitive. "bodyVel"
  // or "inertia" anywhere switches the generic version off, even in a comment that says there is
  // none, while "Inertia" leaves it on.
  const struct {
    const char* code;
    bool generic;
  } cases[] = {
      {"void main() {}", true},
      {"// follows bodyVel\nvoid main() {}", false},
      {"void main() { /* no inertia here */ }", false},
      {"// Inertia with a capital does not count\nvoid main() {}", true},
  };
  for (const auto& c : cases) {
    TestEffect e(c.code, true, false, 0, 0);
    EXPECT_EQ(e.GenericInertiaFlag(), c.generic) << c.code;
  }
}

TEST(FXBaseSetup, DisplayNamesReplaceUnderscoresWithoutEvents) {
  TestEffect e("", false, true, 0, 0);
  // Each underscore becomes one space, so a double underscore gives two; the parameter's name
  // itself stays the same for lookups.
  EXPECT_EQ(e.GetParam("My__Double")->GetDisplayName(), "My  Double");
  EXPECT_EQ(e.GetParam("Plain")->GetDisplayName(), "Plain");
  EXPECT_EQ(e.GetParam("Motion_Sens")->GetDisplayName(), "Motion Sens");
  EXPECT_EQ(e.GetParam("Mask_Source")->GetDisplayName(), "Mask Source");
  EXPECT_EQ(e.TakeParamEvents(nullptr, 0), 0u);
}

TEST(KestPinpointBox, ParametersInOrderThenFramework) {
  Kest_PinpointBox e;
  // The effect's own controls come first, up to Logo_Opacity, and the framework's follow from
  // Studio_3D on. Moving, adding or removing a parameter in either part breaks this list.
  const std::vector<std::string> expected = {
      "Blob_Source", "Threshold", "Max_Blobs", "Blob_Smooth", "Zoom", "Panel", "Line", "Hue",
      "HUD", "Text_Size", "Text_Bold", "Panel_Bar", "Insets", "Motion_Sens", "Motion_Decay",
      "Volume_3D", "Mix", "Top_Left", "Top_Right", "Bottom_Left", "Bottom_Right", "Tags", "Font",
      "Logo", "Logo_Place", "Logo_Size", "Logo_X", "Logo_Y", "Logo_Opacity", "Studio_3D", "Debris", "Collide", "Ground", "Material", "Edge_Smooth",
      "Inertia", "Scope", "Mask_Source", "Luma_Key", "Render_Scale"};
  EXPECT_EQ(Names(e), expected);
  // The effect brings its own Motion_Sens and Motion_Decay, so the generic reveal stays off. The
  // motion field is nevertheless on, unlike in TestEffect with its own Motion_Sens.
  EXPECT_FALSE(e.GenericMotionRevealFlag());
  EXPECT_FALSE(e.GenericInertiaFlag());
  EXPECT_TRUE(e.MotionFieldFlag());
  EXPECT_FLOAT_EQ(Default(e, "Blob_Source"), 2.0f);
  // The effect's own default, not the 0.92 of the generic control.
  EXPECT_FLOAT_EQ(Default(e, "Motion_Decay"), 0.9f);
  EXPECT_FLOAT_EQ(Default(e, "Scope"), 0.0f);
  EXPECT_FLOAT_EQ(Default(e, "Mask_Source"), 0.0f);
  // The kit builds the overlay pass with every feature switch on; the switch block follows.
  EXPECT_EQ(e.GetFragmentShader().rfind("#define FX_PASS 2\n#define FX_LOGO_ON 1\n#define FX_VOLUME_ON 1\n"
                                        "#define FX_STUDIO_ON 1\n"
                                        "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n"
                                        "#define FX_MOTION_REVEAL 0\n#define FX_BRAND 1\n", 0), 0u);
  EXPECT_EQ(e.GetParam("Top_Right")->GetDefaultText(), "CAMERA|{TIME}");
  EXPECT_EQ(e.GetParam("Top_Left")->GetGroup(), "Text");
  EXPECT_FLOAT_EQ(Default(e, "Logo_Place"), 1.0f);
}

}  // namespace
