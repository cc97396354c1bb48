// ffglqs::Plugin: the quick-start plug-in object. It owns the parameter set, the plug-in clock,
// the host's time, beat and viewport, the main program and its full-screen quad, and runs the
// GL lifecycle and the per-frame sequence:
//   --- constructor: add parameters, SetFragmentShader(code)   (no GL)
//   --- InitGL: compile header + parameter uniforms + code, create the quad, Init()
//   --- ProcessOpenGL: clock, bind program, standard + parameter uniforms, Update(), Render()
//   --- DeInitGL: release program and quad, Clean()
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "FFGLTypes.h"
#include "Param.h"
#include "PluginClock.h"
#include "ScreenQuad.h"
#include "Shader.h"

namespace ffglqs {

class Plugin {
 public:
  Plugin(uint32_t minInputs, uint32_t maxInputs);
  virtual ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Quick-start hooks, in this slot order.
  virtual uint32_t Init() { return ffgl::FF_SUCCESS; }
  virtual void Update() {}
  virtual uint32_t Render(ffgl::ProcessOpenGLStruct* frame);
  virtual void Clean() {}

  // Connect/disconnect hooks run around an instance's first frame and its tear-down.
  virtual void Connect() {}
  virtual void Disconnect() {}

  // --- parameters
  void AddParam(std::shared_ptr<Param> param);
  size_t GetNumParams() const { return params_.size(); }
  Param* GetParam(size_t index) const;
  std::shared_ptr<Param> GetParam(const std::string& name) const;  // empty when absent
  void SetParamGroup(size_t index, std::string group);
  // Raises a display-name event unless `raiseEvent` is false.
  void SetParamDisplayName(size_t index, std::string name, bool raiseEvent);
  void SetParamVisibility(size_t index, bool visible, bool raiseEvent);
  float GetFloatParameter(size_t index) const;
  // Host set-parameter path: text and file parameters take the text, every other kind the float.
  uint32_t SetFloatParameter(size_t index, float value);
  uint32_t SetTextParameter(size_t index, const char* text);
  // Events for GET_PARAMETER_EVENTS: with `out` null, the count of pending events; otherwise up
  // to `capacity` events are written and consumed, and the number written is returned.
  uint32_t TakeParamEvents(ffgl::ParamEventStruct* out, uint32_t capacity);

  // --- fragment text
  void SetFragmentShader(std::string code) { fragmentCode_ = std::move(code); }
  const std::string& GetFragmentShader() const { return fragmentCode_; }
  // Standard header + one uniform declaration per parameter + `code`.
  std::string BuildProgramText(const std::string& code) const;
  // The vertex program that the main program is compiled with, and the standard fragment header.
  virtual const std::string& VertexProgram() const = 0;
  virtual const std::string& FragmentHeader() const = 0;

  // --- host lifecycle (called by the dispatcher)
  uint32_t InitGL(const ffgl::FFGLViewportStruct& viewport);
  void DeInitGL();
  uint32_t Resize(const ffgl::FFGLViewportStruct& viewport);
  uint32_t ProcessOpenGL(ffgl::ProcessOpenGLStruct* frame);
  // Non-finite values from the host are ignored (the last value stays).
  void SetHostTime(double seconds);
  void SetBeatInfo(float bpm, float barPhase);

  uint32_t GetMinInputs() const { return minInputs_; }
  uint32_t GetMaxInputs() const { return maxInputs_; }
  bool IsGLInitialised() const { return glInitialised_; }

  const host::PluginClock& GetClock() const { return clock_; }
  double GetHostTime() const { return hostTime_; }
  float GetBpm() const { return bpm_; }
  float GetBarPhase() const { return barPhase_; }
  const ffgl::FFGLViewportStruct& GetViewport() const { return viewport_; }

 protected:
  ffglex::Shader shader;  // the main program
  ffglex::ScreenQuad quad;

  // Sends `time`, `deltaTime`, `frame`, `resolution`, `bpm`, `phase` to the bound main program
  // (or to another bound program built with BuildProgramText).
  void SendDefaultUniforms() { SendDefaultUniforms(shader); }
  void SendDefaultUniforms(ffglex::Shader& program);
  // Sends every parameter as a uniform of its exact name to the bound main program (or another).
  void SendParams() { SendParams(shader); }
  void SendParams(ffglex::Shader& program);

 private:
  void RaiseEvent(size_t index, uint64_t flags);

  uint32_t minInputs_, maxInputs_;
  std::vector<std::shared_ptr<Param>> params_;
  std::vector<uint64_t> pendingEvents_;
  std::string fragmentCode_;
  host::PluginClock clock_;
  // Some hosts send time and beat from another thread than the frames (their audio thread).
  std::atomic<double> hostTime_{0.0};
  std::atomic<float> bpm_{120.0f};
  std::atomic<float> barPhase_{0.0f};
  ffgl::FFGLViewportStruct viewport_{0, 0, 0, 0};
  bool connected_ = false;
  bool glInitialised_ = false;
};

}  // namespace ffglqs
