// Timed frames of plug-in instances and of the one-pass copy.
#include "TimedInstance.h"

#include <GL/glew.h>

#include <chrono>
#include <ctime>

namespace {

// Drives plug-in instances through the module's calls and times each frame. LoadedPlugin
// initialises the module and then reads its description, which TimedInstance uses to choose how a
// value is passed and whether the host time is sent. A frame is bracketed by two glFinish calls,
// so its wall time includes the GPU work it caused and none queued earlier.
double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace

LoadedPlugin::LoadedPlugin(const std::string& path) : plugin_(path) {
  plugin_.Initialise();
  description_ = DescribePlugin(plugin_);
}

LoadedPlugin::~LoadedPlugin() { plugin_.Deinitialise(); }

std::string LoadedPlugin::Name() const { return PluginName(description_.info); }

// Keeps a reference, so the LoadedPlugin must outlive the instance.
TimedInstance::TimedInstance(LoadedPlugin& plugin, int width, int height)
    : plugin_(plugin),
      instance_(plugin.Module(), ffgl::FFGLViewportStruct{0, 0, uint32_t(width), uint32_t(height)}) {}

void TimedInstance::Set(const ParameterSetting& setting) {
  ffgl::SetParameterStruct set = {};
  set.ParameterNumber = setting.index;
  const bool text = plugin_.Description().parameters.at(setting.index).CarriesText();
  // A text value travels as a pointer into setting.text, a number as the bit pattern of its float.
  set.NewParameterValue =
      text ? MixedPointer(setting.text.c_str()) : MixedUInt(ffgl::FloatBits(setting.value));
  plugin_.Module().CallForSuccess(ffgl::FF_SET_PARAMETER, MixedPointer(&set), instance_.Id());
}

void TimedInstance::Reset(uint32_t parameterIndex) {
  const ParameterDescription& p = plugin_.Description().parameters.at(parameterIndex);
  ParameterSetting setting;
  setting.index = parameterIndex;
  setting.value = p.defaultValue;
  setting.text = p.defaultText;
  Set(setting);
}

FrameCost TimedInstance::Render(const InputTexture& input, HostFramebuffer& host, glget::GLGetTally* tally) {
  // The time comes from the frame count, not a clock: the 31st frame gets 30 / 60.0 = 0.5 s.
  double seconds = frames_ / 60.0;
  ++frames_;
  ffgl::FFGLTextureStruct texture = input.Description();
  ffgl::FFGLTextureStruct* list[1] = {&texture};
  ffgl::ProcessOpenGLStruct frame{1, list, host.Name()};
  host.BindAndClear();
  glFinish();

  glget::GLGetTally unused;
  FrameCost cost;
  double wallStart = 0.0;
  {
    glget::GLGetCounting counting(tally ? *tally : unused);
    const double cpuStart = ThreadCpuMs();
    if (plugin_.Description().capSetTime) {
      plugin_.Module().CallForSuccess(ffgl::FF_SET_TIME, MixedPointer(&seconds), instance_.Id());
    }
    // The wall clock starts after the time call, whereas the CPU figure includes it.
    wallStart = WallMs();
    plugin_.Module().CallForSuccess(ffgl::FF_PROCESS_OPENGL, MixedPointer(&frame), instance_.Id());
    // Read before glFinish, so CPU time spent waiting there is not counted.
    cost.cpuMs = ThreadCpuMs() - cpuStart;
  }
  glFinish();
  cost.wallMs = WallMs() - wallStart;
  return cost;
}

FrameCost TimeCopy(const CopyPass& copy, const InputTexture& input, HostFramebuffer& host, int width,
                   int height) {
  host.BindAndClear();
  glFinish();
  FrameCost cost;
  const double wallStart = WallMs();
  copy.Draw(input.Description(), host.Name(), width, height);
  // Draw may return before the GPU is done, so the wait belongs inside the timed span.
  glFinish();
  cost.wallMs = WallMs() - wallStart;
  return cost;
}
