// Helpers shared by the framework's offscreen passes.
#pragma once

#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"

namespace fx {

// Compiles a framework pass: the pass-through vertex program with `fragment`.
bool CompilePass(ffglex::Shader& shader, const char* fragment);

// Draws the full-screen quad into `target` with a viewport of its size. The framebuffer binding
// is restored afterwards; the viewport is left for the stage to restore.
void DrawInto(const ffglex::RenderTarget& target, const ffglex::ScreenQuad& quad);

// Per-1/60-second rate raised to the frame step: the same behaviour at any frame rate.
float PerFrame(float ratePer60th, float frameStep);

}  // namespace fx
