// FFGL 2.1 binary interface: function codes, results, capability and type codes, and the
// structures that cross plugMain. Layouts match the 64-bit ABI (natural alignment, no packing).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ffgl {

// The one scalar/pointer union of the interface. Must stay trivial: hosts rely on the
// C return convention of a plain 8-byte union.
union FFMixed {
  // Shares its storage with the pointer, so writing it alone leaves the other four bytes as they
  // were.
  uint32_t UIntValue;
  void* PointerValue;
};
static_assert(sizeof(FFMixed) == 8, "FFMixed is 8 bytes");

enum : uint32_t {
  FF_SUCCESS = 0,
  // All 32 bits set. Failures share the return channel with numeric answers, so a count or type
  // must not take this value.
  FF_FAIL = 0xFFFFFFFFu,
  FF_TRUE = 1,
  // Equal to FF_SUCCESS, so a result of 0 can be read only together with the function code that
  // was sent.
  FF_FALSE = 0,
  FF_SUPPORTED = 1,
  FF_UNSUPPORTED = 0,
};

// The numbers are the wire format between host and plug-in: gaps must stay and existing values
// must not be reused. The dispatcher has no case for FF_INITIALISE_V1,
// FF_SET_PARAMETER_ELEMENT_VALUE, FF_GET_SEPARATOR_ELEMENT_INDEX or FF_ENABLE_PLUGIN_CAP, so these
// return FF_FAIL.
enum FunctionCode : uint32_t {
  FF_GET_INFO = 0,
  FF_INITIALISE_V1 = 1,
  FF_DEINITIALISE = 2,
  FF_GET_NUM_PARAMETERS = 4,
  FF_GET_PARAMETER_NAME = 5,
  FF_GET_PARAMETER_DEFAULT = 6,
  FF_GET_PARAMETER_DISPLAY = 7,
  FF_SET_PARAMETER = 8,
  FF_GET_PARAMETER = 9,
  FF_GET_PLUGIN_CAPS = 10,
  FF_GET_EXTENDED_INFO = 13,
  FF_GET_PARAMETER_TYPE = 15,
  FF_GET_INPUT_STATUS = 16,
  FF_PROCESS_OPENGL = 17,
  FF_INSTANTIATE_GL = 18,
  FF_DEINSTANTIATE_GL = 19,
  FF_SET_TIME = 20,
  FF_CONNECT = 21,
  FF_DISCONNECT = 22,
  FF_RESIZE = 23,
  FF_GET_NUM_PARAMETER_ELEMENTS = 31,
  FF_GET_PARAMETER_USAGE = 32,
  FF_GET_PLUGIN_SHORT_NAME = 33,
  FF_INITIALISE_V2 = 34,
  FF_GET_PARAMETER_ELEMENT_NAME = 35,
  FF_GET_PARAMETER_ELEMENT_VALUE = 36,
  FF_SET_PARAMETER_ELEMENT_VALUE = 37,
  FF_SET_BEATINFO = 38,
  FF_SET_HOSTINFO = 39,
  FF_SET_SAMPLERATE = 40,
  FF_GET_RANGE = 41,
  FF_GET_THUMBNAIL = 42,
  FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
  FF_GET_FILE_PARAMETER_EXTENSION = 44,
  FF_GET_PARAMETER_VISIBILITY = 45,
  FF_GET_PARAMETER_EVENTS = 46,
  FF_GET_NUM_ELEMENT_SEPARATORS = 47,
  FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
  FF_ENABLE_PLUGIN_CAP = 49,
  FF_GET_PARAM_GROUP = 50,
  FF_GET_PARAM_DISPLAY_NAME = 51,
};

enum CapabilityCode : uint32_t {
  FF_CAP_SET_TIME = 5,
  FF_CAP_MINIMUM_INPUT_FRAMES = 10,
  FF_CAP_MAXIMUM_INPUT_FRAMES = 11,
  // Capability() has no case for this code, so it is answered with 0.
  FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16,
};

enum PluginType : uint32_t {
  FF_EFFECT = 0,
  FF_SOURCE = 1,
  FF_MIXER = 2,
};

enum ParameterType : uint32_t {
  FF_TYPE_BOOLEAN = 0,
  FF_TYPE_EVENT = 1,
  FF_TYPE_RED = 2,
  FF_TYPE_GREEN = 3,
  FF_TYPE_BLUE = 4,
  FF_TYPE_XPOS = 5,
  FF_TYPE_YPOS = 6,
  FF_TYPE_STANDARD = 10,
  FF_TYPE_OPTION = 11,
  FF_TYPE_BUFFER = 12,
  FF_TYPE_INTEGER = 13,
  FF_TYPE_FILE = 14,
  FF_TYPE_TEXT = 100,
  FF_TYPE_HUE = 200,
  FF_TYPE_SATURATION = 201,
  FF_TYPE_BRIGHTNESS = 202,
  FF_TYPE_ALPHA = 203,
};

// Single bits to be combined with OR: a change of both visibility and value is 0x05. The 64-bit
// base type matches ParamEventStruct::eventFlags.
enum : uint64_t {
  FF_EVENT_FLAG_VISIBILITY = 0x01,
  FF_EVENT_FLAG_DISPLAY_NAME = 0x02,
  FF_EVENT_FLAG_VALUE = 0x04,
  FF_EVENT_FLAG_ELEMENTS = 0x08,
};

struct PluginInfoStruct {
  uint32_t APIMajorVersion;
  uint32_t APIMinorVersion;
  // A four-character ID fills the array with no room for a NUL, so it must not be read as a C
  // string.
  char PluginUniqueID[4];
  char PluginName[16];
  uint32_t PluginType;
};

struct PluginExtendedInfoStruct {
  uint32_t PluginMajorVersion;
  uint32_t PluginMinorVersion;
  const char* Description;
  const char* About;
  // Ends at byte 28; four bytes of padding follow so that the pointer after it starts at 32.
  uint32_t FreeFrameExtendedDataSize;
  void* FreeFrameExtendedDataBlock;
};

struct SetParameterStruct {
  uint32_t ParameterNumber;
  // The union is aligned to 8, so four bytes of padding come before it and the structure takes 16
  // bytes.
  FFMixed NewParameterValue;
};

struct SetParameterElementValueStruct {
  uint32_t ParameterNumber;
  uint32_t ElementNumber;
  // The two numbers before it fill eight bytes, so no padding is needed and the size is again 16.
  FFMixed NewParameterValue;
};

struct GetParameterElementStruct {
  uint32_t ParameterNumber;
  uint32_t ElementNumber;
};

struct GetFileExtensionStruct {
  uint32_t ParameterNumber;
  uint32_t ExtensionNumber;
};

struct GetSeparatorElementStruct {
  uint32_t ParameterNumber;
  uint32_t SeparatorIndex;
};

struct SetBeatinfoStruct {
  float bpm;
  float barPhase;
};

struct SetHostinfoStruct {
  const char* name;
  const char* version;
};

// The host fills in parameterNumber; the dispatcher writes min and max back into the same
// structure.
struct GetRangeStruct {
  uint32_t parameterNumber;
  float min;
  float max;
};

struct StringBufferStruct {
  char* address;
  // Counts bytes, including the one a terminating NUL would take.
  uint32_t maxToWrite;
};

struct GetStringStruct {
  uint32_t parameterNumber;
  // Embedded by value, not pointed to. It starts at byte 8 because its own first member is a
  // pointer.
  StringBufferStruct stringBuffer;
};

struct GetThumbnailStruct {
  uint32_t width;
  uint32_t height;
  void* rgbaPixelBuffer;
};

struct FFGLViewportStruct {
  uint32_t x, y, width, height;
};

// Width and Height are the used picture area, the Hardware pair the allocated texture. Their ratio
// is the largest UV that still lies in the picture.
struct FFGLTextureStruct {
  uint32_t Width;
  uint32_t Height;
  uint32_t HardwareWidth;
  uint32_t HardwareHeight;
  uint32_t Handle;
};

struct ProcessOpenGLStruct {
  uint32_t numInputTextures;
  // An array of pointers to texture records, not an array of records; single entries can be null,
  // which FirstInput checks.
  FFGLTextureStruct** inputTextures;
  uint32_t HostFBO;
};

struct ParamEventStruct {
  uint32_t ParameterNumber;
  uint64_t eventFlags;
};

struct GetParamEventsStruct {
  // Input and output: the dispatcher reads it before the call and overwrites it with the number
  // returned.
  uint32_t numEvents;
  ParamEventStruct* events;
};

// These checks stop the build when a field is added, reordered or resized, since a host would then
// read the wrong bytes.
static_assert(sizeof(PluginInfoStruct) == 32, "layout");
static_assert(offsetof(PluginInfoStruct, PluginType) == 28, "layout");
static_assert(sizeof(PluginExtendedInfoStruct) == 40, "layout");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32, "layout");
static_assert(sizeof(SetParameterStruct) == 16, "layout");
static_assert(sizeof(SetParameterElementValueStruct) == 16, "layout");
static_assert(sizeof(SetBeatinfoStruct) == 8, "layout");
static_assert(sizeof(GetRangeStruct) == 12, "layout");
static_assert(sizeof(StringBufferStruct) == 16, "layout");
static_assert(sizeof(GetStringStruct) == 24, "layout");
static_assert(offsetof(GetStringStruct, stringBuffer) == 8, "layout");
static_assert(sizeof(FFGLViewportStruct) == 16, "layout");
static_assert(sizeof(FFGLTextureStruct) == 20, "layout");
static_assert(sizeof(ProcessOpenGLStruct) == 24, "layout");
static_assert(offsetof(ProcessOpenGLStruct, HostFBO) == 16, "layout");
static_assert(sizeof(ParamEventStruct) == 16, "layout");
static_assert(sizeof(GetParamEventsStruct) == 16, "layout");

// Bit-exact float <-> UIntValue conversions used for every float that crosses the interface.
inline uint32_t FloatBits(float f) {
  uint32_t u;
  static_assert(sizeof u == sizeof f, "float is 32-bit");
  // Copying the bytes avoids the undefined behaviour of a pointer cast between the two types. 1.0f
  // becomes 0x3F800000.
  __builtin_memcpy(&u, &f, sizeof u);
  return u;
}
inline float BitsFloat(uint32_t u) {
  float f;
  // The exact inverse of FloatBits: 0x3F800000 becomes 1.0f again. No range check happens here, so
  // NaN and infinity patterns pass through as well.
  __builtin_memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace ffgl
