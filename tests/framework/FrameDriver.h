// Drives a framework effect in-process through real frames on the test GL context: GL
// initialisation, one host frame with a chosen host time, pictures and readback.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Plugin.h"
#include "TestHost.h"

namespace framedriver {

// GL initialisation at a w x h viewport.
bool Start(ffglqs::Plugin& effect, int w, int h);
// One host frame: `input` in, the host framebuffer `output` bound with its viewport, host time
// `time`.
uint32_t Frame(ffglqs::Plugin& effect, const testhost::Image& input, const testhost::Image& output, double time);
// A float RGBA texture read back whole.
std::vector<float> ReadTexture(GLuint texture, int w, int h);
// An opaque picture from a per-pixel grey level (and optional alpha), premultiplied.
std::vector<uint8_t> Picture(int w, int h, const std::function<float(int, int)>& grey,
                             const std::function<float(int, int)>& alpha = nullptr);
void Upload(const testhost::Image& image, const std::vector<uint8_t>& pixels);
// The RGBA bytes of the output's centre pixel.
std::array<int, 4> CentrePixel(const testhost::Image& output);

}  // namespace framedriver
