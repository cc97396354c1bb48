// ffglqs::Plugin: parameters, clock, GL lifecycle and the per-frame sequence.
#include "Plugin.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "HostGLState.h"
#include "Platform.h"

namespace ffglqs {

using namespace ffgl;

// Drives one plug-in instance from parameter setup to tear-down. Parameters and their pending
// event flags sit in two vectors that share one index, and the same parameter list produces both
// the uniform declarations in the program text and the values sent each frame. InitGL must succeed
// before ProcessOpenGL will draw; DeInitGL undoes it and also cleans up after a failed start. Host
// time and beat are stored as they arrive and read when a frame is processed.
Plugin::Plugin(uint32_t minInputs, uint32_t maxInputs)
    : minInputs_(minInputs), maxInputs_(maxInputs) {
  clock_.startNanos = platform::RealTimeNanos();
}

Plugin::~Plugin() = default;

// The default draws the quad with whatever program is bound, which is the main one unless Update
// changed it.
uint32_t Plugin::Render(ProcessOpenGLStruct*) {
  quad.Draw();
  return FF_SUCCESS;
}

// Both vectors grow together, so an index valid for one is valid for the other. Add parameters
// before InitGL: a later one has no uniform declaration in the compiled program. The pointer must
// not be null, since the loops over params_ use it unchecked.
void Plugin::AddParam(std::shared_ptr<Param> param) {
  params_.push_back(std::move(param));
  pendingEvents_.push_back(0);
}

Param* Plugin::GetParam(size_t index) const {
  return index < params_.size() ? params_[index].get() : nullptr;
}

// A linear search in order of addition; with duplicate names the first one wins.
std::shared_ptr<Param> Plugin::GetParam(const std::string& name) const {
  for (const auto& p : params_)
    if (p->GetName() == name) return p;
  return nullptr;
}

void Plugin::SetParamGroup(size_t index, std::string group) {
  if (Param* p = GetParam(index)) p->SetGroup(std::move(group));
}

void Plugin::SetParamDisplayName(size_t index, std::string name, bool raiseEvent) {
  Param* p = GetParam(index);
  if (!p) return;
  p->SetDisplayName(std::move(name));
  // RaiseEvent indexes without a check, so it is called only after GetParam has confirmed the
  // index.
  if (raiseEvent) RaiseEvent(index, FF_EVENT_FLAG_DISPLAY_NAME);
}

void Plugin::SetParamVisibility(size_t index, bool visible, bool raiseEvent) {
  Param* p = GetParam(index);
  if (!p) return;
  p->SetVisible(visible);
  if (raiseEvent) RaiseEvent(index, FF_EVENT_FLAG_VISIBILITY);
}

float Plugin::GetFloatParameter(size_t index) const {
  const Param* p = GetParam(index);
  return p ? p->GetValue() : 0.0f;
}

uint32_t Plugin::SetFloatParameter(size_t index, float value) {
  Param* p = GetParam(index);
  // A non-finite value never enters the effect: the parameter keeps its last value. A finite one
  // outside the range the host was told is brought into it.
  if (!p || p->IsTextual() || !std::isfinite(value)) return FF_FAIL;
  // A plain parameter has the range 0 to 1, so 1.5 is stored as 1; an option list of four has the
  // maximum 3. std::clamp needs the minimum to be no greater than the maximum.
  p->SetValue(std::clamp(value, p->GetRangeMin(), p->GetRangeMax()));
  return FF_SUCCESS;
}

uint32_t Plugin::SetTextParameter(size_t index, const char* text) {
  Param* p = GetParam(index);
  if (!p || !p->IsTextual()) return FF_FAIL;
  // A null pointer clears the text, because std::string cannot be assigned from null.
  p->SetText(text ? text : "");
  return FF_SUCCESS;
}

// Flags accumulate, so a rename and a visibility change made before the host asks arrive as one
// event carrying both flags.
void Plugin::RaiseEvent(size_t index, uint64_t flags) { pendingEvents_[index] |= flags; }

// With three parameters pending and a capacity of 2, the first call writes and clears two and
// returns 2; the third stays for the next call. The counting call with a null `out` clears
// nothing.
uint32_t Plugin::TakeParamEvents(ParamEventStruct* out, uint32_t capacity) {
  uint32_t n = 0;
  for (size_t i = 0; i < pendingEvents_.size(); ++i) {
    if (!pendingEvents_[i]) continue;
    if (out) {
      if (n == capacity) break;
      out[n] = ParamEventStruct{uint32_t(i), pendingEvents_[i]};
      pendingEvents_[i] = 0;
    }
    ++n;
  }
  return n;
}

std::string Plugin::BuildProgramText(const std::string& code) const {
  std::string text = FragmentHeader();
  for (const auto& p : params_) {
    // Keep this test in step with SendParams, which sends these kinds as integers 0 or 1 and the
    // rest as floats. Text and file parameters are declared as floats too. Each name is used as it
    // stands, so it must be a valid GLSL identifier.
    const bool isBool = p->GetType() == FF_TYPE_BOOLEAN || p->GetType() == FF_TYPE_EVENT;
    text += isBool ? "uniform bool " : "uniform float ";
    text += p->GetName();
    text += ";\n";
  }
  text += code;
  return text;
}

uint32_t Plugin::InitGL(const FFGLViewportStruct& viewport) {
  ffglex::HostGLScope hostState;
  GLint maxTextureSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  maxTextureSize_ = maxTextureSize;
  // Init may draw at the instance's size.
  viewport_ = viewport;
  bool ok = false;
  try {
    // The order matters: each step runs only if the one before succeeded, so Init can rely on a
    // compiled program and a ready quad.
    ok = shader.Compile(VertexProgram(), BuildProgramText(fragmentCode_)) && quad.Initialise() &&
         Init() == FF_SUCCESS;
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    // Releases whatever was made before the failure. Clean() therefore runs even when Init()
    // failed or was never reached, and overrides must cope with that.
    DeInitGL();
    return FF_FAIL;
  }
  glInitialised_ = true;
  return FF_SUCCESS;
}

void Plugin::DeInitGL() {
  ffglex::HostGLScope hostState;
  // Disconnect pairs with the Connect of the first frame and is skipped if no frame ran. It comes
  // before the releases, so the program and quad still exist during it, but no longer during
  // Clean().
  if (connected_) {
    Disconnect();
    connected_ = false;
  }
  shader.Release();
  quad.Release();
  Clean();
  glInitialised_ = false;
}

uint32_t Plugin::Resize(const FFGLViewportStruct& viewport) {
  viewport_ = viewport;
  return FF_SUCCESS;
}

void Plugin::SetHostTime(double seconds) {
  if (std::isfinite(seconds)) hostTime_ = seconds;
}

void Plugin::SetBeatInfo(float bpm, float barPhase) {
  // Hosts send these from an audio thread as they come; a non-finite value keeps the last one.
  if (std::isfinite(bpm)) bpm_ = bpm;
  // The phase is held to 0 to 1, so 1.2 becomes 1. Tempo and phase are separate atomics, so a
  // frame may see a new tempo with the previous phase.
  if (std::isfinite(barPhase)) barPhase_ = std::clamp(barPhase, 0.0f, 1.0f);
}

void Plugin::SendDefaultUniforms(ffglex::Shader& program) {
  program.Set("time", clock_.time);
  program.Set("deltaTime", clock_.deltaTime);
  program.Set("frame", int(clock_.frame));
  program.Set("resolution", float(viewport_.width), float(viewport_.height));
  program.Set("bpm", bpm_);
  program.Set("phase", barPhase_);
}

void Plugin::SendParams(ffglex::Shader& program) {
  for (const auto& p : params_) {
    if (p->GetType() == FF_TYPE_BOOLEAN || p->GetType() == FF_TYPE_EVENT)
      program.Set(p->GetName(), p->GetValue() != 0.0f ? 1 : 0);
    else
      program.Set(p->GetName(), p->GetValue());
  }
}

uint32_t Plugin::ProcessOpenGL(ProcessOpenGLStruct* frame) {
  if (!glInitialised_) return FF_FAIL;
  if (!connected_) {
    Connect();
    connected_ = true;
  }
  // Advancing first makes the time uniforms and anything Update() reads from the clock belong to
  // this frame.
  clock_.Advance(host::TransportClockSwitch(), hostTime_, platform::RealTimeNanos());
  uint32_t result = FF_FAIL;
  {
    // Whatever happens in the frame, the host gets its GL state back as it was, and a frame that
    // throws answers FF_FAIL; the next frame starts afresh.
    ffglex::HostGLScope hostState(frame ? frame->HostFBO : 0);
    try {
      shader.Use();
      SendDefaultUniforms();
      SendParams();
      // Update() runs after the standard and parameter uniforms are sent, so an override can
      // replace any of them before Render draws.
      Update();
      result = Render(frame);
    } catch (...) {
      result = FF_FAIL;
    }
  }
  // Runs after failed frames too. A trigger set to 1 is sent as true for one frame and is 0 in the
  // next; the early return above leaves it set.
  for (const auto& p : params_)
    if (p->IsTrigger()) p->SetValue(0.0f);
  return result;
}

}  // namespace ffglqs
