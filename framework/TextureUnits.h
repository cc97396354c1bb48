// Texture units of the main pass, shared by the PRE and STATE passes for the same textures. The
// host's input is always read on unit 0 (the one unit whose sampler binding the frame resets);
// the units a default frame needs come first, so a frame touches as few of the host's units as it
// can (each one touched is read once and put back).
#pragma once

#include <GL/glew.h>

namespace fx {

constexpr GLuint kInputUnit = 0;
constexpr GLuint kMaskUnit = 1;
constexpr GLuint kBrandAtlasUnit = 2;
constexpr GLuint kBrandLogoUnit = 3;
constexpr GLuint kPhysUnit = 4;
constexpr GLuint kMotionUnit = 5;
constexpr GLuint kRevealUnit = 6;
constexpr GLuint kPreUnit = 7;
constexpr GLuint kStateUnit = 8;
constexpr GLuint kEchoUnit = 9;  // echoTex0; echoTex1..3 follow
constexpr GLuint kInertiaUnit = 13;
// The overlay pass's tile mask (and the unit after it its layer), when its program reads every
// unit the frame already uses.
constexpr GLuint kSpareUnit = 14;

// The shading fields (ShadingStage.h) go on the first units here whose own texture none of the
// frame's programs reads, then on the units from kShadingUnitsBeyond up (GL 4.1 guarantees 16 units;
// every desktop driver has 32).
constexpr GLuint kShadingUnits[] = {kPreUnit,      kStateUnit,    kEchoUnit,   kEchoUnit + 1,
                                    kEchoUnit + 2, kEchoUnit + 3, kInertiaUnit};
constexpr const char* kShadingUnitSamplers[] = {"preTex",   "stateTex", "echoTex0",    "echoTex1",
                                                "echoTex2", "echoTex3", "inertiaField"};
constexpr GLuint kShadingUnitsBeyond = 16;

// The passes before the main pass read the input on kInputUnit and their own textures on
// kPassUnit and the two units after it: units a default frame touches anyway, so those passes
// touch no further unit of the host.
constexpr GLuint kPassUnit = 1;
static_assert(kPassUnit + 2 <= kBrandLogoUnit, "pass units beyond those of a default frame");

// The debris passes, which run after the main pass has released its units: each binds its inputs
// from unit 0 up, so a debris frame touches units 0-9 only.
constexpr GLuint kDebrisEffectUnit = 0;  // fxTex, the main pass's output
constexpr GLuint kDebrisAtlasUnit = 1;   // the piece atlas (the atlas pass: the previous one)
constexpr GLuint kDebrisStateUnit = 2;   // s0Tex..s3Tex on units 2..5
constexpr GLuint kDebrisFieldUnit = 6;   // simulation: maskField, physField, motionField on 6..8
constexpr GLuint kDebrisLayerUnit = 6;   // composite: front, back, front glow, back glow on 6..9

}  // namespace fx
