// Texture units of the main pass, shared by the PRE and STATE passes for the same textures.
#pragma once

#include <GL/glew.h>

namespace fx {

constexpr GLuint kInputUnit = 0;
constexpr GLuint kMaskUnit = 1;
constexpr GLuint kMotionUnit = 3;
constexpr GLuint kPreUnit = 4;
constexpr GLuint kPhysUnit = 5;
constexpr GLuint kRevealUnit = 6;
constexpr GLuint kStateUnit = 8;
constexpr GLuint kEchoUnit = 9;  // echoTex0; echoTex1..3 follow
constexpr GLuint kInertiaUnit = 15;

}  // namespace fx
