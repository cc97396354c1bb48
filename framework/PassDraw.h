// Helpers shared by the framework's offscreen passes.
#pragma once

#include <functional>
#include <string>

#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"

namespace fx {

// Every temporal pass blends nothing for this many frames after its history was (re)started, so
// history starts from valid data.
constexpr int kWarmUpFrames = 2;

// Creates one render target (the kit's Initialise). The optional passes create theirs through a
// TargetFactory, which tests replace to force a failure.
bool CreateTarget(ffglex::RenderTarget& target, GLsizei width, GLsizei height, GLenum format);
using TargetFactory = std::function<bool(ffglex::RenderTarget&, GLsizei, GLsizei, GLenum)>;

// Compiles a framework pass: the pass-through vertex program with `fragment`.
bool CompilePass(ffglex::Shader& shader, const char* fragment);
// A program text with `defines` (#define lines) after its #version line.
std::string WithDefines(const char* text, const std::string& defines);
// The same, for a variant of a pass: `defines` follow the fragment's #version line.
bool CompilePass(ffglex::Shader& shader, const char* fragment, const std::string& defines);

// Draws the full-screen quad into a framebuffer with a viewport of its size. The framebuffer
// binding is restored afterwards; the viewport is left for the stage to restore.
void DrawIntoFramebuffer(GLuint fbo, GLsizei width, GLsizei height, const ffglex::ScreenQuad& quad);

template <class Target>
void DrawInto(const Target& target, const ffglex::ScreenQuad& quad) {
  DrawIntoFramebuffer(target.GetFBOID(), target.GetWidth(), target.GetHeight(), quad);
}

// Per-1/60-second rate raised to the frame step: the same behaviour at any frame rate.
float PerFrame(float ratePer60th, float frameStep);

}  // namespace fx
