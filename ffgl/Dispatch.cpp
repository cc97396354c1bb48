// plugMain dispatch. Global queries are answered from the instance named by the host when it is
// a live one, else from the prototype instance (created on first need, never given GL, kept until
// the library is unloaded). Instance calls with a null or unknown instance fail. No exception ever
// crosses into the host.
#include "Dispatch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "GLLoader.h"
#include "Plugin.h"
#include "PluginRegistration.h"

namespace ffgl {

namespace {

using ffglqs::Param;
using ffglqs::Plugin;

FFMixed Value(uint32_t v) {
  FFMixed m;
  // UIntValue fills only four of the union's eight bytes. Clearing the pointer first keeps the
  // other four zero for a host that reads the whole union.
  m.PointerValue = nullptr;
  m.UIntValue = v;
  return m;
}
FFMixed Pointer(const void* p) {
  FFMixed m;
  // The union has only a non-const pointer, hence the cast; what it points to must outlive the
  // call, because the host reads it after plugMain returns.
  m.PointerValue = const_cast<void*>(p);
  return m;
}
FFMixed Fail() { return Value(FF_FAIL); }
FFMixed Result(uint32_t r) { return Value(r); }
// A float travels as its bit pattern, not as a converted integer: 1.0f is returned as 0x3F800000.
FFMixed Float(float f) { return Value(FloatBits(f)); }

// Process-wide dispatcher state: the prototype and the set of live instance pointers.
class Instances {
 public:
  static Instances& Get() {
    static Instances s;
    return s;
  }

  // Creation runs under the lock, so concurrent first queries get the same prototype. The mutex is
  // not recursive: a plug-in constructor must not call back into Instances. With no registration,
  // or when Create returns null, the prototype stays null and the next call tries again.
  Plugin* Prototype() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!prototype_) {
      if (const PluginRegistration* reg = PluginRegistration::Current()) prototype_ = reg->Create();
    }
    return prototype_.get();
  }

  // The id is only compared with the stored pointers and not dereferenced, so a stale or made-up
  // value from the host gives null.
  Plugin* Live(void* id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.count(static_cast<Plugin*>(id)) ? static_cast<Plugin*>(id) : nullptr;
  }

  void Add(Plugin* p) {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.insert(p);
  }

  void Remove(Plugin* p) {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.erase(p);
  }

 private:
  // Guards both members below; each method takes it for its whole body.
  std::mutex mutex_;
  std::unique_ptr<Plugin> prototype_;
  // Non-owning: Instantiate hands ownership to the host as a raw pointer, and Deinstantiate
  // deletes it.
  std::unordered_set<Plugin*> live_;
};

// The plug-in that answers a global query: the live instance passed, else the prototype.
Plugin* ForQuery(void* id) {
  // Only a null id leads to the prototype. A non-null id that is not live gives null, which the
  // callers turn into a failure or an empty string.
  if (id) return Instances::Get().Live(id);
  return Instances::Get().Prototype();
}

Param* ParamOf(void* id, uint32_t index) {
  Plugin* p = ForQuery(id);
  // Null stands for both "no plug-in answers" and "no such parameter", so callers need a single
  // check.
  return p ? p->GetParam(index) : nullptr;
}

// Static storage, so the host can still read it after the call returns.
const char* const kEmpty = "";

// Copies into a host buffer: at most maxToWrite bytes, NUL only when the text is shorter.
uint32_t FillBuffer(const StringBufferStruct& buf, const std::string& text) {
  if (!buf.address) return FF_FAIL;
  // With maxToWrite 4, "Hue" is stored as three letters and a NUL, while "Zoom" fills all four
  // bytes and gets none. With maxToWrite 0 nothing is written and the result is still success.
  const size_t n = std::min<size_t>(text.size(), buf.maxToWrite);
  std::memcpy(buf.address, text.data(), n);
  if (n < buf.maxToWrite) buf.address[n] = '\0';
  return FF_SUCCESS;
}

// Builds an instance in stages and publishes it only when all of them succeed. Until release() the
// unique_ptr owns it, so an early return or an exception destroys it and the host never sees its
// pointer.
FFMixed Instantiate(const FFGLViewportStruct* viewport) {
  const PluginRegistration* reg = PluginRegistration::Current();
  Plugin* proto = Instances::Get().Prototype();
  if (!viewport || !reg || !proto) return Fail();
  std::unique_ptr<Plugin> instance = reg->Create();
  // The loop below uses the prototype's indices on the new instance, so the two parameter lists
  // must be equally long.
  if (!instance || instance->GetNumParams() != proto->GetNumParams()) return Fail();
  for (size_t i = 0; i < proto->GetNumParams(); ++i) {
    // The prototype's defaults go through the ordinary setters, so the instance starts as if the
    // host had set each one, and a refused default fails the creation.
    const Param* d = proto->GetParam(i);
    const uint32_t r = d->IsTextual() ? instance->SetTextParameter(i, d->GetDefaultText().c_str())
                                      : instance->SetFloatParameter(i, d->GetDefault());
    if (r != FF_SUCCESS) return Fail();
  }
  // InitGL may call GL functions, so their entry points have to be loaded before it.
  if (!ffglex::EnsureGLLoaded()) return Fail();
  if (instance->InitGL(*viewport) != FF_SUCCESS) return Fail();
  Plugin* raw = instance.release();
  // From here on Live() accepts the pointer; without this entry every instance call on it would
  // fail.
  Instances::Get().Add(raw);
  return Pointer(raw);
}

FFMixed Deinstantiate(Plugin* p) {
  // Unregistering comes first, so that later lookups of this id fail before teardown begins. GL
  // resources are then released while the object is still whole, and only then is it deleted.
  Instances::Get().Remove(p);
  p->DeInitGL();
  delete p;
  return Result(FF_SUCCESS);
}

FFMixed Capability(uint32_t cap, const PluginRegistration* reg) {
  // An effect reports exactly one input frame as both minimum and maximum. Any other plug-in type,
  // or a missing registration, reports 0 for both.
  const bool effect = reg && reg->Info().PluginType == FF_EFFECT;
  switch (cap) {
    case FF_CAP_SET_TIME: return Value(1);
    case FF_CAP_MINIMUM_INPUT_FRAMES:
    case FF_CAP_MAXIMUM_INPUT_FRAMES: return Value(effect ? 1 : 0);
    default: return Value(0);
  }
}

// Works in two passes. The first switch answers codes that need no live instance and returns from
// each of its cases; whatever reaches its default goes on to the second switch, which runs only
// for a live instance.
FFMixed DispatchUnsafe(uint32_t code, FFMixed input, void* id) {
  const PluginRegistration* reg = PluginRegistration::Current();
  // Meaningful only for codes whose input is a number. Codes that pass a structure read
  // input.PointerValue instead.
  const uint32_t arg = input.UIntValue;
  switch (code) {
    // --- global information
    case FF_GET_INFO: return reg ? Pointer(&reg->Info()) : Fail();
    case FF_GET_EXTENDED_INFO: return reg ? Pointer(&reg->ExtendedInfo()) : Fail();
    // Creates the prototype now, so a plug-in that cannot be built is reported at initialisation.
    case FF_INITIALISE_V2: return Result(Instances::Get().Prototype() ? FF_SUCCESS : FF_FAIL);
    // Hosts keep the name, default and option texts they read (some send DEINITIALISE after
    // every instance), so the prototype that owns them stays until the library is unloaded.
    case FF_DEINITIALISE: return Result(FF_SUCCESS);
    case FF_GET_PLUGIN_CAPS: return Capability(arg, reg);
    // PluginName is a fixed 16-byte field that a 16-character name fills without a NUL. The length
    // is therefore bounded by strnlen, and the copy supplies the terminator the host needs.
    case FF_GET_PLUGIN_SHORT_NAME: {
      // Built once (thread-safe static initialisation) and never rewritten.
      static const std::string shortName =
          reg ? std::string(reg->Info().PluginName, strnlen(reg->Info().PluginName, sizeof reg->Info().PluginName))
              : std::string();
      return Pointer(shortName.c_str());
    }
    // Accepted without reading the input; nothing is stored.
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE: return Result(FF_SUCCESS);
    case FF_GET_THUMBNAIL: return Fail();

    // --- parameter metadata (global or instance)
    case FF_GET_NUM_PARAMETERS: {
      Plugin* p = ForQuery(id);
      return p ? Value(uint32_t(p->GetNumParams())) : Fail();
    }
    case FF_GET_PARAMETER_NAME: {
      const Param* p = ParamOf(id, arg);
      // The host takes this result as a pointer, and FF_FAIL would look like the address
      // 0xFFFFFFFF, so an unknown parameter yields an empty string.
      return Pointer(p ? p->GetName().c_str() : kEmpty);
    }
    case FF_GET_PARAMETER_DEFAULT: {
      const Param* p = ParamOf(id, arg);
      if (!p) return Fail();
      return p->IsTextual() ? Pointer(p->GetDefaultText().c_str()) : Float(p->GetDefault());
    }
    case FF_GET_PARAMETER_TYPE: {
      const Param* p = ParamOf(id, arg);
      return p ? Value(p->GetType()) : Fail();
    }
    case FF_GET_PARAMETER_USAGE: return ParamOf(id, arg) ? Value(0) : Fail();
    case FF_GET_RANGE: {
      auto* r = static_cast<GetRangeStruct*>(input.PointerValue);
      const Param* p = r ? ParamOf(id, r->parameterNumber) : nullptr;
      // Covers a null structure as well as an unknown parameter; min and max are left unwritten on
      // failure.
      if (!p) return Fail();
      r->min = p->GetRangeMin();
      r->max = p->GetRangeMax();
      return Result(FF_SUCCESS);
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
      const Param* p = ParamOf(id, arg);
      return p ? Value(uint32_t(p->GetOptions().size())) : Fail();
    }
    case FF_GET_PARAMETER_ELEMENT_NAME: {
      auto* q = static_cast<GetParameterElementStruct*>(input.PointerValue);
      const Param* p = q ? ParamOf(id, q->ParameterNumber) : nullptr;
      // The order of the tests matters: p is null whenever q is, so q is dereferenced only after p
      // is known to be valid.
      if (!p || q->ElementNumber >= p->GetOptions().size()) return Pointer(kEmpty);
      return Pointer(p->GetOptions()[q->ElementNumber].c_str());
    }
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      auto* q = static_cast<GetParameterElementStruct*>(input.PointerValue);
      const Param* p = q ? ParamOf(id, q->ParameterNumber) : nullptr;
      if (!p || q->ElementNumber >= p->GetOptions().size()) return Fail();
      // An option's value is its index as a float: element 2 answers 2.0f.
      return Float(float(q->ElementNumber));
    }
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: {
      const Param* p = ParamOf(id, arg);
      return p ? Value(uint32_t(p->GetExtensions().size())) : Fail();
    }
    case FF_GET_FILE_PARAMETER_EXTENSION: {
      auto* q = static_cast<GetFileExtensionStruct*>(input.PointerValue);
      const Param* p = q ? ParamOf(id, q->ParameterNumber) : nullptr;
      if (!p || q->ExtensionNumber >= p->GetExtensions().size()) return Pointer(kEmpty);
      return Pointer(p->GetExtensions()[q->ExtensionNumber].c_str());
    }
    case FF_GET_PARAMETER_VISIBILITY: {
      const Param* p = ParamOf(id, arg);
      return p ? Value(p->IsVisible() ? FF_TRUE : FF_FALSE) : Fail();
    }
    case FF_GET_NUM_ELEMENT_SEPARATORS: return ParamOf(id, arg) ? Value(0) : Fail();
    case FF_GET_PARAM_GROUP:
    case FF_GET_PARAM_DISPLAY_NAME: {
      auto* q = static_cast<GetStringStruct*>(input.PointerValue);
      const Param* p = q ? ParamOf(id, q->parameterNumber) : nullptr;
      if (!p) return Fail();
      if (code == FF_GET_PARAM_DISPLAY_NAME) return Result(FillBuffer(q->stringBuffer, p->GetDisplayName()));
      // An ungrouped parameter succeeds without touching the host's buffer, not even to write a
      // NUL.
      if (p->GetGroup().empty()) return Result(FF_SUCCESS);
      return Result(FillBuffer(q->stringBuffer, p->GetGroup()));
    }

    // --- instance creation
    case FF_INSTANTIATE_GL: return Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    default: break;
  }

  // --- calls on a live instance
  Plugin* inst = id ? Instances::Get().Live(id) : nullptr;
  // The prototype never stands in here: a null id fails just as an unknown one does.
  if (!inst) return Fail();
  switch (code) {
    // inst is deleted by this call, so nothing may use it afterwards.
    case FF_DEINSTANTIATE_GL: return Deinstantiate(inst);
    case FF_PROCESS_OPENGL: {
      auto* gl = static_cast<ProcessOpenGLStruct*>(input.PointerValue);
      return Result(gl ? inst->ProcessOpenGL(gl) : FF_FAIL);
    }
    case FF_SET_PARAMETER: {
      auto* s = static_cast<SetParameterStruct*>(input.PointerValue);
      const Param* p = s ? inst->GetParam(s->ParameterNumber) : nullptr;
      if (!p) return Fail();
      // The parameter's kind decides which union member is read: a text pointer, or float bits
      // such as 0x3F000000 for 0.5.
      if (p->IsTextual())
        return Result(inst->SetTextParameter(s->ParameterNumber,
                                             static_cast<const char*>(s->NewParameterValue.PointerValue)));
      return Result(inst->SetFloatParameter(s->ParameterNumber, BitsFloat(s->NewParameterValue.UIntValue)));
    }
    case FF_GET_PARAMETER: {
      const Param* p = inst->GetParam(arg);
      if (!p) return Fail();
      return p->IsTextual() ? Pointer(p->GetText().c_str()) : Float(p->GetValue());
    }
    case FF_GET_PARAMETER_DISPLAY: {
      const Param* p = inst->GetParam(arg);
      return Pointer(p ? p->DisplayValueText() : kEmpty);
    }
    case FF_SET_TIME: {
      auto* t = static_cast<const double*>(input.PointerValue);
      if (!t) return Fail();
      inst->SetHostTime(*t);
      return Result(FF_SUCCESS);
    }
    case FF_SET_BEATINFO: {
      auto* b = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
      if (!b) return Fail();
      inst->SetBeatInfo(b->bpm, b->barPhase);
      return Result(FF_SUCCESS);
    }
    case FF_RESIZE: {
      auto* v = static_cast<const FFGLViewportStruct*>(input.PointerValue);
      return Result(v ? inst->Resize(*v) : FF_FAIL);
    }
    // With one input, index 0 answers 1 and index 1 fails. The answer depends on the index alone,
    // not on whether a texture is connected.
    case FF_GET_INPUT_STATUS: return arg < inst->GetMaxInputs() ? Value(1) : Fail();
    case FF_CONNECT:
    case FF_DISCONNECT: return Result(FF_SUCCESS);
    case FF_GET_PARAMETER_EVENTS: {
      auto* e = static_cast<GetParamEventsStruct*>(input.PointerValue);
      if (!e) return Fail();
      // numEvents works in both directions: the host's value goes into the call and is then
      // replaced by the returned count.
      e->numEvents = inst->TakeParamEvents(e->events, e->numEvents);
      return Result(FF_SUCCESS);
    }
    default: return Fail();
  }
}

}  // namespace

// Exceptions from plug-in code end here as FF_FAIL, also for codes that otherwise return a
// pointer.
FFMixed Dispatch(uint32_t functionCode, FFMixed input, void* instanceID) {
  try {
    return DispatchUnsafe(functionCode, input, instanceID);
  } catch (...) {
    return Fail();
  }
}

}  // namespace ffgl
