// The call-sequence player.
#include "CallSequence.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ByteReader.h"
#include "HostBench.h"
#include "OddValues.h"
#include "ffgl/FFGLTypes.h"

// Plays one fuzz input as a run of plugMain calls and reports a violation when an answer breaks
// the host's expectations. A Sequence takes its bytes from a ByteReader: it sets the host state,
// performs up to a fixed number of operations, then destroys the instances it still holds. Its
// calls go through one method that also has the bench check the host state after each of them. The
// parameter table, the resident instance, freed ids and kept texts live in a process-wide record,
// so an input can meet ids and times left by earlier inputs. The table has to be read before the
// resident instance is made, and before operations choose indices.
extern "C" ffgl::FFMixed plugMain(uint32_t functionCode, ffgl::FFMixed inputValue, void* instanceID);

namespace plugmain {

namespace {

using namespace ffgl;

constexpr int kMaxOps = 48;
// Frame returns before it reads any byte once this count is reached, so the bytes meant for a
// fifth frame are read as the next operation instead.
constexpr int kMaxFrames = 4;
constexpr std::size_t kMaxLive = 3;
// Forget drops the oldest id when a seventeenth arrives, so stale calls favour recently destroyed
// instances.
constexpr std::size_t kMaxFreed = 16;

// A scalar input: the value in the low half, anything in the high half (hosts leave garbage).
FFMixed Scalar(uint32_t value, uint32_t garbage) {
  FFMixed m;
  // A value of 5 with garbage 1 becomes 0x100000005. This needs 64-bit pointers, and a plug-in
  // that reads UIntValue on a little-endian machine still sees 5.
  m.PointerValue = reinterpret_cast<void*>(uintptr_t(garbage) << 32 | value);
  return m;
}

FFMixed Ptr(const void* p) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(p);
  return m;
}

// A result that a host may read as a text: not null, not FF_FAIL, not a small number.
const char* TextOf(FFMixed r) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(r.PointerValue);
  // The comparison uses the full pointer width: a failure answer is recognised only when its high
  // half is zero, while a real address whose low half alone equals FF_FAIL still counts as a text.
  return v < 0x10000 || v == FF_FAIL ? nullptr : static_cast<const char*>(r.PointerValue);
}

bool Textual(uint32_t type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

// Codes without a case share the default text, for example FF_GET_THUMBNAIL from Query or an
// arbitrary number from Raw; a trace of such a call does not tell which code was sent.
const char* CodeName(uint32_t code) {
  switch (code) {
    case FF_GET_INFO: return "GET_INFO";
    case FF_INITIALISE_V1: return "INITIALISE (1.x)";
    case FF_DEINITIALISE: return "DEINITIALISE";
    case FF_GET_NUM_PARAMETERS: return "GET_NUM_PARAMETERS";
    case FF_GET_PARAMETER_NAME: return "GET_PARAMETER_NAME";
    case FF_GET_PARAMETER_DEFAULT: return "GET_PARAMETER_DEFAULT";
    case FF_GET_PARAMETER_DISPLAY: return "GET_PARAMETER_DISPLAY";
    case FF_SET_PARAMETER: return "SET_PARAMETER";
    case FF_GET_PARAMETER: return "GET_PARAMETER";
    case FF_GET_PLUGIN_CAPS: return "GET_PLUGIN_CAPS";
    case FF_GET_EXTENDED_INFO: return "GET_EXTENDED_INFO";
    case FF_GET_PARAMETER_TYPE: return "GET_PARAMETER_TYPE";
    case FF_GET_INPUT_STATUS: return "GET_INPUT_STATUS";
    case FF_PROCESS_OPENGL: return "PROCESS_OPENGL";
    case FF_INSTANTIATE_GL: return "INSTANTIATE_GL";
    case FF_DEINSTANTIATE_GL: return "DEINSTANTIATE_GL";
    case FF_SET_TIME: return "SET_TIME";
    case FF_RESIZE: return "RESIZE";
    case FF_SET_BEATINFO: return "SET_BEATINFO";
    case FF_GET_PARAMETER_EVENTS: return "GET_PARAMETER_EVENTS";
    case FF_GET_RANGE: return "GET_RANGE";
    case FF_GET_PARAMETER_ELEMENT_NAME: return "GET_PARAMETER_ELEMENT_NAME";
    case FF_GET_PARAMETER_ELEMENT_VALUE: return "GET_PARAMETER_ELEMENT_VALUE";
    case FF_INITIALISE_V2: return "INITIALISE_V2";
    case FF_GET_PARAM_GROUP: return "GET_PARAM_GROUP";
    case FF_GET_PARAM_DISPLAY_NAME: return "GET_PARAM_DISPLAY_NAME";
    default: return "another function code";
  }
}

struct ParamInfo {
  std::string name;
  uint32_t type;
  // These stay at 0 and 1 for text parameters and for those whose FF_GET_RANGE does not succeed.
  // SetParameter and Preset draw values from them.
  float min, max;
};

// What outlives one input: the parameter table, a resident instance, ids freed so far (never
// live again unless the plug-in hands the same address out anew), and texts and records the host
// may keep until the library is unloaded (size 0: a NUL-terminated text).
struct Process {
  // The position in this vector is the plug-in's parameter index, so entries must stay in the
  // order they were read.
  std::vector<ParamInfo> params;
  void* resident = nullptr;
  std::vector<void*> freed;
  std::set<std::pair<const void*, std::size_t>> kept;
  // The last finite time below 1e7 in magnitude that SetTime chose, used as the base for its next
  // one. It is shared by all instances and carries over to the next input.
  double time = 0.0;
};

Process& Shared() {
  // The record is never deleted, so no static destructor runs on it at exit and its pointers
  // remain reachable.
  static Process* p = new Process();
  return *p;
}

// Touches every byte of a kept text or record, so that the address checker sees a stale one.
std::size_t Touch(const void* p, std::size_t size) {
  if (size == 0) return std::strlen(static_cast<const char*>(p));
  std::vector<unsigned char> copy(size);
  std::memcpy(copy.data(), p, size);
  return copy.size();
}

// A heap block of exactly `size` bytes (malloc(0) gives a block with none usable).
class HeapBlock {
 public:
  explicit HeapBlock(std::size_t size) : p_(std::malloc(size)) {}
  ~HeapBlock() { std::free(p_); }
  // A copy would free the same block a second time in its destructor.
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  void* Get() const { return p_; }

 private:
  void* p_;
};

// An instance id to call with, and whether it names a live instance.
struct Target {
  void* id;
  bool live;
  bool wantedLive;  // the input asked for a live one
};

// One object plays one input. The live instances and the frame count start empty each time, while
// the bench and the Process record are shared with earlier inputs.
class Sequence {
 public:
  explicit Sequence(ByteReader& in) : in_(in), bench_(HostBench::Get()), p_(Shared()) {}

  void Run() {
    bench_.ApplyHostState(in_.U8());
    // This and MakeResident do their work in the first input only. The order matters, because
    // MakeResident looks up a parameter by name in the table filled here.
    ReadParameterTable();
    MakeResident();
    // An operation begun on the last byte still completes with zeros. If that byte is 2 and
    // nothing is live, Frame creates an instance and draws a well-formed one-texture frame.
    for (int op = 0; op < kMaxOps && !in_.Empty(); ++op) Step();
    // Forget takes the id out of live_, which is what ends this loop.
    while (!live_.empty()) {
      void* id = live_.back();
      if (Call(FF_DEINSTANTIATE_GL, Scalar(0, 0), id).UIntValue != FF_SUCCESS)
        Violation("DEINSTANTIATE_GL of a live instance failed at the end of the sequence");
      Forget(id);
    }
    // By now the sequence's own instances are gone, so a text that belonged to one of them, not to
    // the library, would be read here after its release.
    for (const auto& [pointer, size] : p_.kept) Touch(pointer, size);
  }

 private:
  FFMixed Call(uint32_t code, FFMixed input, void* id) {
    // The traced time runs from here until after the bench check, so it includes the cost of that
    // check as well as the plug-in's own.
    const auto start = std::chrono::steady_clock::now();
    const FFMixed r = plugMain(code, input, id);
    bench_.Check(CodeName(code));
    if (Tracing()) {
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::fprintf(stderr, "plugmain: %-24s id %-14p -> 0x%08x  %.2f ms\n", CodeName(code), id, r.UIntValue, ms);
    }
    return r;
  }

  // PLUGMAIN_TRACE set: every call is listed with its answer and time (for triage).
  static bool Tracing() {
    static const bool on = std::getenv("PLUGMAIN_TRACE") != nullptr;
    return on;
  }

  // Another instance of the plug-in in another layer of the host's composition, made at the
  // first input and never called by the sequences. It renders a few frames (also through the
  // scaled target) so that every program is compiled once: the programs it holds in the
  // process-wide cache keep later instantiations cheap, and many fuzz inputs run a second.
  void MakeResident() {
    if (p_.resident) return;
    FFGLViewportStruct vp{0, 0, 160, 90};
    p_.resident = Call(FF_INSTANTIATE_GL, Ptr(&vp), nullptr).PointerValue;
    if (!p_.resident || uintptr_t(p_.resident) == FF_FAIL) Violation("INSTANTIATE_GL of the resident instance failed");
    const FFGLTextureStruct input = bench_.Input(0);
    FFGLTextureStruct* entries[1] = {const_cast<FFGLTextureStruct*>(&input)};
    // If no parameter has this name, the search ends at the table size and the calls below carry
    // an index just past the end; their answers are not examined.
    uint32_t renderScale = 0;
    while (renderScale < p_.params.size() && p_.params[renderScale].name != "Render_Scale") ++renderScale;
    // Two settings with three frames each make six frames, which do not count against kMaxFrames.
    for (float option : {0.0f, 3.0f}) {  // "Auto" (full size here), then "50%"
      SetParameterStruct s{renderScale, Scalar(FloatBits(option), 0)};
      Call(FF_SET_PARAMETER, Ptr(&s), p_.resident);
      for (int f = 0; f < 3; ++f) {
        ProcessOpenGLStruct frame{1, entries, bench_.BindFrameTarget(3, 0)};
        if (Call(FF_PROCESS_OPENGL, Ptr(&frame), p_.resident).UIntValue != FF_SUCCESS)
          Violation("a frame of the resident instance failed");
      }
    }
  }

  void ReadParameterTable() {
    if (!p_.params.empty()) return;
    const uint32_t count = Call(FF_GET_NUM_PARAMETERS, Scalar(0, 0), nullptr).UIntValue;
    // The upper limit also keeps a wild answer from turning the loop below into millions of calls.
    if (count == FF_FAIL || count == 0 || count > 1000) Violation("GET_NUM_PARAMETERS answered %u", count);
    for (uint32_t i = 0; i < count; ++i) {
      const char* name = TextOf(Call(FF_GET_PARAMETER_NAME, Scalar(i, 0), nullptr));
      ParamInfo info{name ? name : "", Call(FF_GET_PARAMETER_TYPE, Scalar(i, 0), nullptr).UIntValue, 0.0f, 1.0f};
      GetRangeStruct range{i, 0.0f, 1.0f};
      if (!Textual(info.type) && Call(FF_GET_RANGE, Ptr(&range), nullptr).UIntValue == FF_SUCCESS) {
        info.min = range.min;
        info.max = range.max;
      }
      // Written as a negation so that a NaN bound is caught too: any comparison with NaN is false,
      // so a plain min > max test would let it through.
      if (!(info.min <= info.max)) Violation("GET_RANGE of parameter %u gave [%g, %g]", i, double(info.min), double(info.max));
      p_.params.push_back(info);
    }
  }

  bool IsLive(void* id) const { return std::find(live_.begin(), live_.end(), id) != live_.end(); }

  void Forget(void* id) {
    live_.erase(std::remove(live_.begin(), live_.end(), id), live_.end());
    if (p_.freed.size() >= kMaxFreed) p_.freed.erase(p_.freed.begin());
    p_.freed.push_back(id);
  }

  // Of the eight kinds, 0 to 4 ask for a live instance, 5 for a freed one, 6 for null and 7 for an
  // address that was never an instance. Kind 5 with nothing freed yet falls through to the last
  // group.
  Target PickId() {
    static void* const kSmall[] = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(2),
                                   reinterpret_cast<void*>(16), reinterpret_cast<void*>(0x1000),
                                   reinterpret_cast<void*>(uintptr_t(0xFFFFFFFFu))};
    const uint8_t kind = in_.U8() % 8;
    if (kind < 5) {
      // A null id stands in when nothing is live. The third field lets Frame tell this apart from
      // a deliberate null and create an instance first.
      if (live_.empty()) return {nullptr, false, true};
      return {live_[in_.Pick(live_.size())], true, true};
    }
    if (kind == 5 && !p_.freed.empty()) {
      void* id = p_.freed[in_.Pick(p_.freed.size())];
      return {id, IsLive(id), false};
    }
    if (kind == 6) return {nullptr, false, false};
    return {kSmall[in_.Pick(std::size(kSmall))], false, false};
  }

  // A parameter index: mostly a real one or just past the end, sometimes far out.
  uint32_t PickIndex() {
    // Six of the eight kinds take one byte modulo n + 2, giving 0 to n + 1. With 40 parameters,
    // byte 41 gives 41, the second index past the end. One byte reaches at most 255, so larger
    // indices come only from the other two kinds.
    const uint32_t n = uint32_t(p_.params.size());
    switch (in_.U8() % 8) {
      case 6: {
        const uint32_t far[] = {n, n + 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
        return far[in_.Pick(std::size(far))];
      }
      case 7: return in_.U32();
      default: return in_.U8() % (n + 2);
    }
  }

  // Null means the index is outside the table. The pointer stays valid because the table does not
  // grow after it has been read.
  const ParamInfo* Info(uint32_t index) const { return index < p_.params.size() ? &p_.params[index] : nullptr; }

  // Null and never-issued ids count as dead here, just as freed ones do, so an operation that uses
  // this check expects FF_FAIL for all of them.
  void ExpectFailOnDead(const Target& t, FFMixed r, uint32_t code) {
    if (!t.live && r.UIntValue != FF_FAIL)
      Violation("%s on a dead instance id %p answered %u", CodeName(code), t.id, r.UIntValue);
  }

  void Step() {
    // The share of slots sets the mix: three of sixteen go to frames and two to queries.
    // Renumbering the cases changes what every saved input means.
    switch (in_.U8() % 16) {
      case 0: Instantiate(); break;
      case 1: Deinstantiate(); break;
      case 2:
      case 3:
      case 4: Frame(); break;
      case 5: SetParameter(); break;
      case 6: Preset(); break;
      case 7: SetTime(); break;
      case 8: SetBeat(); break;
      case 9: Resize(); break;
      case 10:
      case 11: Query(); break;
      case 12: Events(); break;
      case 13: Global(); break;
      case 14: Raw(); break;
      default: bench_.ApplyHostState(in_.U8()); break;
    }
  }

  void Instantiate(bool implicit = false) {
    if (live_.size() >= kMaxLive) return;
    // One byte in sixteen gives a null viewport. A read past the end of the input yields 0, so an
    // Instantiate started by the last byte sends null.
    const bool null = !implicit && in_.U8() % 16 == 0;
    const FFGLViewportStruct vp = implicit ? FFGLViewportStruct{0, 0, 160, 90} : OddViewport(in_);
    const FFMixed r = Call(FF_INSTANTIATE_GL, Ptr(null ? nullptr : &vp), nullptr);
    const uintptr_t id = reinterpret_cast<uintptr_t>(r.PointerValue);
    if (id != 0 && r.UIntValue != FF_FAIL) {
      if (id < 0x10000) Violation("INSTANTIATE_GL handed out %p", r.PointerValue);
      if (IsLive(r.PointerValue)) Violation("INSTANTIATE_GL handed out the live id %p again", r.PointerValue);
      live_.push_back(r.PointerValue);
      // The allocator may hand out an address it used before. Without this the id would be in both
      // lists, and kind 5 in PickId would offer a live instance as a freed one.
      p_.freed.erase(std::remove(p_.freed.begin(), p_.freed.end(), r.PointerValue), p_.freed.end());
      return;
    }
    // Refusal is accepted for a null viewport, a zero side or a side above 16384. For 160 x 90 it
    // is a violation.
    const bool sane = !null && vp.width >= 1 && vp.height >= 1 && vp.width <= 16384 && vp.height <= 16384;
    if (sane) Violation("INSTANTIATE_GL failed for the viewport %u,%u %ux%u", vp.x, vp.y, vp.width, vp.height);
  }

  void Deinstantiate() {
    const Target t = PickId();
    // The plug-in should ignore this input, so it carries random garbage in its high half.
    const FFMixed r = Call(FF_DEINSTANTIATE_GL, Scalar(0, in_.U32()), t.id);
    ExpectFailOnDead(t, r, FF_DEINSTANTIATE_GL);
    if (!t.live) return;
    if (r.UIntValue != FF_SUCCESS) Violation("DEINSTANTIATE_GL of a live instance failed");
    // The id moves to the freed list, so later operations can call the plug-in with it after its
    // release.
    Forget(t.id);
  }

  void Frame() {
    if (frames_ >= kMaxFrames) return;
    ++frames_;
    Target t = PickId();
    // Frames are limited, so one is not spent on a null id merely because no instance exists yet.
    // If the creation fails, the target stays null and the frame is expected to fail.
    if (t.wantedLive && live_.empty()) {
      Instantiate(true);
      if (!live_.empty()) t = {live_.back(), true, true};
    }
    const uint8_t shape = in_.U8();
    FFGLTextureStruct tex[3];
    // All three picks are read whatever the shape, so changing the shape byte alone does not shift
    // the meaning of these bytes.
    for (FFGLTextureStruct& x : tex) x = bench_.Input(in_.Pick(bench_.InputCount()));
    std::vector<FFGLTextureStruct*> entries;
    uint32_t count = 0;
    // Only shapes 0 to 5 and 15 set wellFormed and so must succeed on a live instance. The others
    // may be refused or drawn, but still have to pass the bench check after the call.
    bool wellFormed = false, nullRecord = false;
    switch (shape % 16) {
      case 6: break;  // no textures, no array
      case 7: count = 1; break;  // a count but no array
      case 8: entries = {nullptr}; break;
      case 9: entries = {nullptr, &tex[1]}; break;
      case 10:
        tex[0].Handle = 0;
        entries = {&tex[0]};
        break;
      case 11:
        (in_.U8() % 2 ? tex[0].HardwareWidth : tex[0].HardwareHeight) = 0;
        entries = {&tex[0]};
        break;
      case 12: {
        // Sizes that do not match the texture: visible beyond allocated, nothing visible,
        // allocated beyond what the texture has, beyond any GL limit, or all bits set.
        FFGLTextureStruct& x = tex[0];
        switch (in_.U8() % 6) {
          // For a 100 x 50 allocation this claims a visible area of 200 x 150.
          case 0: x.Width = x.HardwareWidth * 2, x.Height = x.HardwareHeight * 3; break;
          case 1: x.Width = x.Height = 0; break;
          case 2: x.HardwareWidth *= 4, x.HardwareHeight *= 4; break;
          case 3: x.HardwareWidth = 65536; break;
          case 4: x.HardwareWidth = x.HardwareHeight = 0xFFFFFFFFu; break;
          default: x.Width = 0xFFFFFFFFu; break;
        }
        entries = {&tex[0]};
        break;
      }
      case 13: entries = {&tex[0]}; break;  // an array with a zero count
      case 14: nullRecord = true; break;
      case 15:
        entries = {&tex[0], &tex[1], &tex[2]};
        wellFormed = true;
        break;
      default:
        entries = {&tex[0]};
        wellFormed = true;
        break;
    }
    // The array is a heap block of exactly the entries, so reading past the count is caught.
    std::unique_ptr<FFGLTextureStruct*[]> array;
    if (!entries.empty()) {
      array = std::make_unique<FFGLTextureStruct*[]>(entries.size());
      std::copy(entries.begin(), entries.end(), array.get());
      // Shape 7 keeps its count of 1 with a null array because this block is skipped when there
      // are no entries. Shape 13 does the reverse: a real array with a count of 0.
      count = shape % 16 == 13 ? 0 : uint32_t(entries.size());
    }
    const uint32_t fbo = bench_.BindFrameTarget(in_.Pick(HostBench::FrameSizeCount()), in_.U8());
    // In a quarter of the cases the record names framebuffer 0 although the bench has just bound
    // its own target.
    ProcessOpenGLStruct frame{count, array.get(), in_.U8() % 4 == 0 ? 0u : fbo};
    const FFMixed r = Call(FF_PROCESS_OPENGL, Ptr(nullRecord ? nullptr : &frame), t.id);
    ExpectFailOnDead(t, r, FF_PROCESS_OPENGL);
    if (t.live && wellFormed && r.UIntValue != FF_SUCCESS)
      Violation("PROCESS_OPENGL failed on a well-formed frame (input %ux%u in %ux%u)", tex[0].Width,
                tex[0].Height, tex[0].HardwareWidth, tex[0].HardwareHeight);
  }

  void SetParameter() {
    const Target t = PickId();
    const uint32_t index = PickIndex();
    const ParamInfo* info = Info(index);
    SetParameterStruct s{index, {}};
    // Declared outside the branch because the record points into this text, which must stay alive
    // until the call returns.
    std::optional<HostText> text;
    if (info && Textual(info->type)) {
      text.emplace(in_);
      s.NewParameterValue.PointerValue = const_cast<char*>(text->Get());
    } else {
      // An index outside the table has no range of its own, so 0 to 1 is used.
      const float value = OddFloat(in_, info ? info->min : 0.0f, info ? info->max : 1.0f);
      s.NewParameterValue = Scalar(FloatBits(value), in_.U32());
    }
    const bool nullStruct = in_.U8() % 32 == 0;
    const FFMixed r = Call(FF_SET_PARAMETER, Ptr(nullStruct ? nullptr : &s), t.id);
    ExpectFailOnDead(t, r, FF_SET_PARAMETER);
    if (!t.live || !info) return;
    // Whatever was sent, what the instance holds now is a text, or a finite value in its range.
    const FFMixed now = Call(FF_GET_PARAMETER, Scalar(index, in_.U32()), t.id);
    if (Textual(info->type)) {
      if (const char* held = TextOf(now)) Touch(held, 0);
      return;
    }
    const float v = BitsFloat(now.UIntValue);
    // Both ends are allowed. After a NaN or an out-of-range value was sent to a parameter with
    // range 0 to 1, the value read back must still be finite and between 0 and 1.
    if (!std::isfinite(v) || v < info->min || v > info->max)
      Violation("parameter %u holds %g outside [%g, %g]", index, double(v), double(info->min), double(info->max));
  }

  // Every float parameter of one instance at once, at values drawn inside their ranges (a host
  // loading a preset): reaches combinations of settings that single changes rarely make.
  void Preset() {
    const Target t = PickId();
    // Four input bytes seed all the values, instead of four bytes for each parameter. The
    // distribution's results depend on the standard library, so a replay with another library may
    // send other values.
    std::mt19937 random(in_.U32());
    for (uint32_t i = 0; i < p_.params.size(); ++i) {
      const ParamInfo& info = p_.params[i];
      if (Textual(info.type)) continue;
      // The distribution requires min <= max, which ReadParameterTable checks for each entry.
      float v = std::uniform_real_distribution<float>(info.min, info.max)(random);
      // Options and switches take whole numbers: a draw of 2.6 is sent as 3.
      if (info.type == FF_TYPE_OPTION || info.type == FF_TYPE_BOOLEAN) v = std::round(v);
      SetParameterStruct s{i, Scalar(FloatBits(v), 0)};
      ExpectFailOnDead(t, Call(FF_SET_PARAMETER, Ptr(&s), t.id), FF_SET_PARAMETER);
    }
  }

  void SetTime() {
    const Target t = PickId();
    double seconds = OddTime(in_, p_.time);
    // A NaN or a huge time is still sent, but does not become the base for later times, which
    // would otherwise stay unusable for the rest of the process.
    if (std::isfinite(seconds) && std::fabs(seconds) < 1e7) p_.time = seconds;
    const bool null = in_.U8() % 16 == 0;
    ExpectFailOnDead(t, Call(FF_SET_TIME, Ptr(null ? nullptr : &seconds), t.id), FF_SET_TIME);
  }

  void SetBeat() {
    const Target t = PickId();
    SetBeatinfoStruct beat{OddFloat(in_, 20.0f, 300.0f), OddFloat(in_, 0.0f, 1.0f)};
    const bool null = in_.U8() % 16 == 0;
    ExpectFailOnDead(t, Call(FF_SET_BEATINFO, Ptr(null ? nullptr : &beat), t.id), FF_SET_BEATINFO);
  }

  void Resize() {
    const Target t = PickId();
    const FFGLViewportStruct vp = OddViewport(in_);
    const bool null = in_.U8() % 16 == 0;
    ExpectFailOnDead(t, Call(FF_RESIZE, Ptr(null ? nullptr : &vp), t.id), FF_RESIZE);
  }

  // Metadata and value queries, mostly global, with indices in and out of range.
  void Query() {
    static const uint32_t kCodes[] = {
        FF_GET_NUM_PARAMETERS,  FF_GET_PARAMETER_NAME,         FF_GET_PARAMETER_DEFAULT,
        FF_GET_PARAMETER_TYPE,  FF_GET_NUM_PARAMETER_ELEMENTS, FF_GET_PARAMETER_USAGE,
        FF_GET_RANGE,           FF_GET_PARAMETER_ELEMENT_NAME, FF_GET_PARAMETER_ELEMENT_VALUE,
        FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, FF_GET_FILE_PARAMETER_EXTENSION,
        FF_GET_PARAMETER_VISIBILITY, FF_GET_NUM_ELEMENT_SEPARATORS, FF_GET_SEPARATOR_ELEMENT_INDEX,
        FF_GET_PARAM_GROUP,     FF_GET_PARAM_DISPLAY_NAME,     FF_GET_PLUGIN_CAPS,
        FF_GET_PLUGIN_SHORT_NAME, FF_GET_INFO,                 FF_GET_EXTENDED_INFO,
        FF_GET_INPUT_STATUS,    FF_GET_THUMBNAIL,              FF_GET_PARAMETER_DISPLAY,
        FF_GET_PARAMETER};
    const uint32_t code = kCodes[in_.Pick(std::size(kCodes))];
    // The two value queries need an instance, so they always pick an id; the other codes do so one
    // time in four and otherwise go out with a null id.
    const bool instance = in_.U8() % 4 == 0 || code == FF_GET_PARAMETER_DISPLAY || code == FF_GET_PARAMETER;
    const Target t = instance ? PickId() : Target{nullptr, false, false};
    const uint32_t index = PickIndex(), element = PickIndex();
    const bool nullStruct = in_.U8() % 16 == 0;

    // The records are filled for whichever code was picked, so the bytes read up to the call's
    // input do not depend on the code.
    GetRangeStruct range{index, -7.0f, -7.0f};
    GetParameterElementStruct elementQuery{index, element};
    GetFileExtensionStruct extension{index, element};
    GetSeparatorElementStruct separator{index, element};
    // Host buffers are heap blocks of exactly the size given, so that writing past it is caught.
    const uint32_t maxToWrite = in_.U8() % 40;
    const HeapBlock buffer(maxToWrite);
    // One time in eight the address is null while the stated room may still be up to 39 bytes.
    GetStringStruct text{index, {in_.U8() % 8 == 0 ? nullptr : static_cast<char*>(buffer.Get()), maxToWrite}};
    const uint32_t thumbSide = in_.U8() % 17;
    // Four bytes a pixel: the largest side, 16, needs 1024 bytes, and a side of 0 gives a block
    // with no usable byte.
    const HeapBlock pixels(thumbSide * thumbSide * 4);
    GetThumbnailStruct thumbnail{thumbSide, thumbSide, pixels.Get()};

    FFMixed input = Scalar(index, in_.U32());
    const void* record = nullptr;
    switch (code) {
      case FF_GET_RANGE: record = &range; break;
      case FF_GET_PARAMETER_ELEMENT_NAME:
      case FF_GET_PARAMETER_ELEMENT_VALUE: record = &elementQuery; break;
      case FF_GET_FILE_PARAMETER_EXTENSION: record = &extension; break;
      case FF_GET_SEPARATOR_ELEMENT_INDEX: record = &separator; break;
      case FF_GET_PARAM_GROUP:
      case FF_GET_PARAM_DISPLAY_NAME: record = &text; break;
      case FF_GET_THUMBNAIL: record = &thumbnail; break;
      case FF_GET_PLUGIN_CAPS: {
        const uint32_t caps[] = {0, 1, 5, 10, 11, 16, index};
        input = Scalar(caps[in_.Pick(std::size(caps))], in_.U32());
        break;
      }
      default: break;
    }
    if (record) input = Ptr(nullStruct ? nullptr : record);
    const FFMixed r = Call(code, input, t.id);

    const ParamInfo* info = Info(index);
    // Only answers to a null id are remembered. What an instance returned is read once now, since
    // it may vanish with that instance.
    const bool global = t.id == nullptr;
    switch (code) {
      case FF_GET_PARAMETER_NAME:
      case FF_GET_PARAMETER_ELEMENT_NAME:
      case FF_GET_FILE_PARAMETER_EXTENSION:
      case FF_GET_PLUGIN_SHORT_NAME:
        Read(r, global);
        break;
      case FF_GET_PARAMETER_DEFAULT:
        // For a numeric parameter the answer holds float bits, not an address. The bits of 1.0 are
        // 0x3F800000, which TextOf would accept as a pointer, so the type has to be checked first.
        // FF_GET_PARAMETER below needs the same guard.
        if (info && Textual(info->type)) Read(r, global);
        break;
      case FF_GET_PARAMETER_DISPLAY:
        if (t.live) Read(r, false);
        break;
      case FF_GET_PARAMETER:
        if (t.live && info && Textual(info->type)) Read(r, false);
        break;
      case FF_GET_INFO:
        Keep(r.PointerValue, sizeof(PluginInfoStruct), global);
        break;
      case FF_GET_EXTENDED_INFO:
        if (auto* ext = static_cast<const PluginExtendedInfoStruct*>(r.PointerValue)) {
          Keep(ext, sizeof *ext, global);
          Keep(ext->Description, 0, global);
          Keep(ext->About, 0, global);
        }
        break;
      case FF_GET_RANGE:
        if (!nullStruct && r.UIntValue == FF_SUCCESS && !(range.min <= range.max))
          Violation("GET_RANGE of parameter %u gave [%g, %g]", index, double(range.min), double(range.max));
        break;
      default: break;
    }
  }

  // Reads a returned text at once; global ones come from the prototype and must stay readable.
  void Read(FFMixed r, bool keep) {
    if (const char* text = TextOf(r)) Keep(text, 0, keep);
  }

  void Keep(const void* p, std::size_t size, bool keep) {
    if (!p) return;
    Touch(p, size);
    // The limit covers the whole process, because Run reads every kept entry again at the end of
    // each input. Repeated answers add nothing, as the set holds each address and size pair once.
    if (keep && p_.kept.size() < 4096) p_.kept.insert({p, size});
  }

  void Events() {
    const Target t = PickId();
    GetParamEventsStruct e{};
    std::unique_ptr<ParamEventStruct[]> events;
    uint32_t capacity = 0;
    // Kind 0 passes no array, 1 and 2 pass a record with one, and 3 passes a null record.
    const uint8_t kind = in_.U8() % 4;
    if (kind == 0) {
      e.numEvents = in_.U32();  // counting only: the count is whatever the host left there
    } else {
      capacity = in_.U8() % 8;
      // Even with a capacity of 0 this pointer is not null, so the check after the call still
      // applies and the only acceptable count is then 0.
      events = std::make_unique<ParamEventStruct[]>(capacity);
      e = {capacity, events.get()};
    }
    const FFMixed r = Call(FF_GET_PARAMETER_EVENTS, Ptr(kind == 3 ? nullptr : &e), t.id);
    ExpectFailOnDead(t, r, FF_GET_PARAMETER_EVENTS);
    if (t.live && events && kind != 3 && e.numEvents > capacity)
      Violation("GET_PARAMETER_EVENTS reported %u events for room for %u", e.numEvents, capacity);
  }

  // Library-wide calls and the calls a plug-in answers without doing anything.
  void Global() {
    const Target t = in_.U8() % 4 == 0 ? PickId() : Target{nullptr, false, false};
    // FF_DEINITIALISE may be sent while instances are live. The sequence goes on using them, and
    // their destruction must still succeed.
    static const uint32_t kCodes[] = {FF_DEINITIALISE,  FF_INITIALISE_V2, FF_INITIALISE_V1, FF_SET_HOSTINFO,
                                      FF_SET_SAMPLERATE, FF_CONNECT,       FF_DISCONNECT,    FF_ENABLE_PLUGIN_CAP,
                                      FF_SET_PARAMETER_ELEMENT_VALUE};
    const uint32_t code = kCodes[in_.Pick(std::size(kCodes))];
    // Both texts must outlive the call, because the host record holds only their addresses.
    HostText name(in_), version(in_);
    SetHostinfoStruct host{name.Get(), version.Get()};
    SetParameterElementValueStruct element{PickIndex(), PickIndex(), Scalar(FloatBits(OddFloat(in_, 0, 1)), 0)};
    FFMixed input = Scalar(in_.U32(), in_.U32());
    if (code == FF_SET_HOSTINFO) input = Ptr(&host);
    if (code == FF_SET_PARAMETER_ELEMENT_VALUE) input = Ptr(&element);
    const FFMixed r = Call(code, input, t.id);
    if (code == FF_INITIALISE_V1 && r.UIntValue != FF_FAIL) Violation("the 1.x INITIALISE did not fail");
    // It has to succeed however often it is repeated and whatever came before it, including
    // FF_DEINITIALISE.
    if (code == FF_INITIALISE_V2 && !t.id && r.UIntValue != FF_SUCCESS) Violation("INITIALISE_V2 failed");
  }

  // Any function code. Codes that take a record get a zeroed one (every pointer in it null);
  // INSTANTIATE_GL and DEINSTANTIATE_GL go through their own operations, which track instances.
  void Raw() {
    // First bytes below 200, about four in five, lead to a code from 0 to 63; the rest take a full
    // 32-bit number.
    const uint32_t code = in_.U8() < 200 ? in_.U8() % 64 : in_.U32();
    if (code == FF_INSTANTIATE_GL || code == FF_DEINSTANTIATE_GL) return;
    // A code whose input is a pointer must be listed here; otherwise it is sent a random scalar
    // that the plug-in would follow as an address. The record it takes must also fit in the 64
    // zeroed bytes below.
    static const std::set<uint32_t> kRecordCodes = {8, 17, 20, 23, 35, 36, 37, 38, 39, 41, 42, 44, 46, 48, 50, 51};
    const Target t = PickId();
    alignas(16) unsigned char zeroed[64] = {};
    const FFMixed input = kRecordCodes.count(code) ? Ptr(zeroed) : Scalar(in_.U32(), in_.U32());
    // The answer is not judged; only the bench check inside Call applies.
    Call(code, input, t.id);
  }

  ByteReader& in_;
  HostBench& bench_;
  Process& p_;
  // In order of creation, at most kMaxLive entries; the resident instance is not among them.
  std::vector<void*> live_;
  // Counts attempts, including frames sent to dead ids.
  int frames_ = 0;
};

}  // namespace

void RunCallSequence(const uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  Sequence(in).Run();
}

}  // namespace plugmain
