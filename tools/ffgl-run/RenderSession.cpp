// The per-frame host calls: SET_PARAMETER (changed values), SET_BEATINFO, SET_TIME, framebuffer
// bind, PROCESS_OPENGL, GET_PARAMETER_EVENTS, then read-back and output.
#include "RenderSession.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "GLErrors.h"
#include "InfoReport.h"
#include "Status.h"

namespace {

// Feeds a plug-in instance one frame after another and passes the results to the PNG and MP4
// outputs. For each frame the input is uploaded, parameters and timing are sent, the plug-in draws
// into the host framebuffer, and state changes and parameter events are examined before the pixels
// are read back. Run repeats this and then closes the MP4 and the instance. The frame-time list
// and the count of frames with altered state build up across frames; a failing call ends the loop
// by exception.
std::string OnFrame(int index) { return "on frame " + std::to_string(index + 1); }

ffgl::FFGLViewportStruct Viewport(const RenderOptions& options) {
  return {0, 0, static_cast<uint32_t>(options.width), static_cast<uint32_t>(options.height)};
}

// Position within the current 4-beat bar, 0..1.
float BarPhase(double seconds, double bpm) {
  // A bar of 4 beats lasts 240 / bpm seconds: at 120 bpm, 3 seconds are 1.5 bars, phase 0.5. floor
  // also keeps negative times in range: -0.5 seconds is -0.25 bars, phase 0.75.
  const double bars = seconds * bpm / 240.0;
  const float phase = static_cast<float>(bars - std::floor(bars));
  // A double just below 1 can round up to 1.0f, which is the start of the next bar.
  return phase < 1.0f ? phase : 0.0f;
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here.
// instance_ is declared after the input, outputs and framebuffer, so it is created after them and
// destroyed before them. The plug-in, description and options are held by reference and must
// outlive the session.
RenderSession::RenderSession(Plugin& plugin, const PluginDescription& description,
                             const RenderOptions& options, std::vector<ParameterSetting> settings,
                             bool encodeMp4)
    : plugin_(plugin),
      description_(description),
      options_(options),
      settings_(std::move(settings)),
      source_(OpenFrameSource({options.input, options.width, options.height, options.alphaMatte,
                               options.frames, options.fps, options.pace})),
      pngWriter_(options.outDir, options.every, options.pngOverBlack),
      mp4_(encodeMp4 ? std::make_unique<Mp4Encoder>(options.mp4, options.width, options.height, options.fps)
                     : nullptr),
      input_(options.width, options.height, options.pad),
      host_(options.width, options.height),
      instance_(plugin, Viewport(options)) {}

void RenderSession::Run() {
  for (int i = 0; i < options_.frames; ++i) {
    RenderFrame(i);
    status::Progress(i + 1, options_.frames);
  }
  status::EndProgress();
  // The encoder is finished only after the last frame has been added. When a frame throws, this
  // and the deinstantiation below are left to the members' destructors.
  if (mp4_) mp4_->Finish();
  instance_.Deinstantiate();
  // The first change was already printed in detail by CheckHostState, so a total is worth a line
  // only from the second on.
  if (stateChangedFrames_ > 1) {
    status::Line("warning: the plug-in changed the framebuffer binding or viewport on " +
                 std::to_string(stateChangedFrames_) + " of " + std::to_string(options_.frames) + " frames");
  }
}

void RenderSession::RenderFrame(int index) {
  const std::string onFrame = OnFrame(index);
  // Reading and uploading come before the clock starts, so decoding time does not count as the
  // plug-in's.
  input_.Upload(source_->Read(index));
  void* instance = instance_.Id();
  const auto start = std::chrono::steady_clock::now();

  // The --set values are the only changes, so they go out before the first frame.
  if (index == 0) {
    for (const ParameterSetting& setting : settings_) {
      ffgl::SetParameterStruct set = {};
      set.ParameterNumber = setting.index;
      // setting.index was resolved against this same parameter list, so it can index it directly.
      const bool text = description_.parameters[setting.index].CarriesText();
      // The text pointer refers to a string in settings_, which stays unchanged for the whole
      // session. Numbers travel as their bit pattern: 1.0f is sent as 0x3F800000.
      set.NewParameterValue =
          text ? MixedPointer(setting.text.c_str()) : MixedUInt(ffgl::FloatBits(setting.value));
      plugin_.CallForSuccess(ffgl::FF_SET_PARAMETER, MixedPointer(&set), instance,
                             "for parameter " + std::to_string(setting.index) + " " + onFrame);
    }
  }

  // Computed from the index instead of summed, so rounding does not build up: at 30 fps from start
  // time 2, index 30 is at 3.0 seconds.
  double seconds = options_.startTime + index / options_.fps;
  ffgl::SetBeatinfoStruct beat = {static_cast<float>(options_.bpm), BarPhase(seconds, options_.bpm)};
  plugin_.CallForSuccess(ffgl::FF_SET_BEATINFO, MixedPointer(&beat), instance, onFrame);
  // The time call is made only when the plug-in reported the capability; the beat information goes
  // out regardless.
  if (description_.capSetTime) {
    plugin_.CallForSuccess(ffgl::FF_SET_TIME, MixedPointer(&seconds), instance, onFrame);
  }

  // Checking here, after the clear and again after drawing lets each message name the step that
  // raised the error.
  ThrowOnGLError("GL errors raised by SET_PARAMETER, SET_BEATINFO or SET_TIME " + onFrame);
  host_.BindAndClear();
  ThrowOnGLError("host GL error clearing the framebuffer " + onFrame);
  // The texture record, the pointer array and the process record are locals that need to last only
  // until the call below returns.
  ffgl::FFGLTextureStruct texture = input_.Description();
  ffgl::FFGLTextureStruct* textures[1] = {&texture};
  ffgl::ProcessOpenGLStruct process = {};
  process.numInputTextures = 1;
  process.inputTextures = textures;
  process.HostFBO = host_.Name();
  plugin_.CallForSuccess(ffgl::FF_PROCESS_OPENGL, MixedPointer(&process), instance, onFrame);
  ThrowOnGLError("PROCESS_OPENGL left GL errors " + onFrame);
  // GL commands may still be queued when the call returns; waiting makes the measured time include
  // the GPU's work.
  glFinish();
  frameMilliseconds_.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  // Examined right after drawing, before the read-back and the event calls can touch the GL state
  // themselves.
  CheckHostState(index);
  HandleParameterEvents(index);

  // Reading back is skipped when no output needs the frame, as with --every 0 and no MP4.
  if (pngWriter_.Wants(index) || mp4_) {
    const std::vector<uint8_t> rgba = host_.ReadTopDown();
    // Write repeats the Wants test, so a frame read only for the MP4 produces no PNG.
    pngWriter_.Write(index, rgba, options_.width, options_.height);
    if (mp4_) mp4_->Add(rgba);
  }
}

void RenderSession::CheckHostState(int index) {
  const std::string changes = host_.StateChanges();
  if (changes.empty()) return;
  // Each affected frame is counted but only the first is described, so a long render does not
  // repeat the warning.
  if (++stateChangedFrames_ == 1) {
    status::Line("warning: PROCESS_OPENGL did not restore the host state " + OnFrame(index) + ": " + changes);
  }
}

void RenderSession::HandleParameterEvents(int index) {
  const std::string onFrame = OnFrame(index);
  // Asks twice: a null buffer first obtains the count, then the same query with a buffer of that
  // size fetches the events.
  ffgl::GetParamEventsStruct query = {0, nullptr};
  plugin_.CallForSuccess(ffgl::FF_GET_PARAMETER_EVENTS, MixedPointer(&query), instance_.Id(), onFrame);
  if (query.numEvents == 0) return;
  std::vector<ffgl::ParamEventStruct> events(query.numEvents);
  query.events = events.data();
  plugin_.CallForSuccess(ffgl::FF_GET_PARAMETER_EVENTS, MixedPointer(&query), instance_.Id(), onFrame);
  // The plug-in may write a different count in the second call; the smaller number keeps the loop
  // inside the buffer.
  const size_t count = std::min<size_t>(query.numEvents, events.size());
  for (size_t i = 0; i < count; ++i) {
    status::Line("event " + onFrame + ": " + DescribeEvent(events[i]));
  }
}

// Re-reads what the event says changed, with the instance, as a host updating its controls would.
std::string RenderSession::DescribeEvent(const ffgl::ParamEventStruct& event) {
  const uint32_t index = event.ParameterNumber;
  // The number comes from the plug-in, so it is checked before it indexes the list.
  if (index >= description_.parameters.size()) {
    return "unknown parameter " + std::to_string(index);
  }
  // The name is the one read at start-up; a changed display name is queried separately below.
  const ParameterDescription& parameter = description_.parameters[index];
  void* instance = instance_.Id();
  const std::string context = "for parameter " + std::to_string(index);
  std::string text = "parameter " + std::to_string(index) + " " + Quoted(parameter.name);
  // The flags are independent bits, so one event can add several parts to the line, for example a
  // new value and a visibility change.
  if (event.eventFlags & ffgl::FF_EVENT_FLAG_VALUE) {
    if (parameter.CarriesText()) {
      // Text needs the pointer-returning call, since a 32-bit value could not hold a 64-bit
      // address.
      const void* value = plugin_.CallForPointer(ffgl::FF_GET_PARAMETER, MixedUInt(index), instance, context);
      text += ", value " + Quoted(static_cast<const char*>(value));
    } else {
      const uint32_t bits = plugin_.CallForValue(ffgl::FF_GET_PARAMETER, MixedUInt(index), instance, context);
      text += ", value " + FormatFloat(ffgl::BitsFloat(bits));
    }
  }
  if (event.eventFlags & ffgl::FF_EVENT_FLAG_VISIBILITY) {
    text += QueryVisibility(plugin_, index, instance) ? ", visible" : ", hidden";
  }
  if (event.eventFlags & ffgl::FF_EVENT_FLAG_DISPLAY_NAME) {
    text += ", display name " + Quoted(QueryDisplayName(plugin_, index, instance));
  }
  if (event.eventFlags & ffgl::FF_EVENT_FLAG_ELEMENTS) {
    // The option list is queried afresh, as the one in description_ dates from before the event.
    std::string names;
    for (const OptionElement& option : QueryOptions(plugin_, index, instance)) {
      names += (names.empty() ? "" : " ") + Quoted(option.name);
    }
    text += ", options " + names;
  }
  return text;
}
