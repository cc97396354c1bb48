// plugMain as a host sees it without a GL context: identity, capabilities, parameter metadata
// through a null instance, and host misuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestHost.h"

namespace {

using namespace ffgl;
using testhost::PinpointBox;

// Valid indexes run from 0 to 39, so the tests also use this value itself as the first index out
// of range.
constexpr uint32_t kParamCount = 40;

// Asks only for facts about the plug-in as a whole, so no instance and no GL context is needed.
TEST(Dispatch, IdentityAndCapabilities) {
  const auto& m = PinpointBox();
  auto* info = static_cast<const PluginInfoStruct*>(m.Call(FF_GET_INFO, FFMixed{0}).PointerValue);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->APIMajorVersion, 2u);
  EXPECT_EQ(info->APIMinorVersion, 1u);
  // The identifier is four characters with no terminator to rely on, so the length is given
  // explicitly.
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), "R6T3");
  // The name field is 16 bytes: 15 characters and a NUL. Passing 16 on both sides makes the
  // terminator part of the comparison.
  EXPECT_EQ(std::string(info->PluginName, 16), std::string("Qor PinpointBox\0", 16));
  EXPECT_EQ(info->PluginType, uint32_t(FF_EFFECT));

  auto* ext = static_cast<const PluginExtendedInfoStruct*>(
      m.Call(FF_GET_EXTENDED_INFO, FFMixed{0}).PointerValue);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->PluginMajorVersion, 1u);
  EXPECT_EQ(ext->PluginMinorVersion, 0u);
  EXPECT_STREQ(ext->Description, "");
  EXPECT_STREQ(ext->About, "");
  EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
  EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);

  // Pairs of capability code and expected answer. An unsupported or unknown code such as 12345 is
  // answered with 0, not with FF_FAIL.
  const struct {
    uint32_t cap, answer;
  } caps[] = {{5, 1}, {10, 1}, {11, 1}, {16, 0}, {0, 0}, {1, 0}, {12345, 0}};
  for (const auto& c : caps) EXPECT_EQ(m.CallValue(FF_GET_PLUGIN_CAPS, c.cap), c.answer) << c.cap;
}

// These codes must be refused explicitly, up to the largest 32-bit value, so a host that probes
// them gets a definite answer.
TEST(Dispatch, UnknownAndRemovedCodesFail) {
  const auto& m = PinpointBox();
  for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 30u, 52u, 99u, 0xFFFFFFFFu})
    EXPECT_EQ(m.CallValue(code, 0), FF_FAIL) << code;
}

// The argument structs are well formed, so what makes each call in the loop fail is the instance
// handle and not a bad argument.
TEST(Dispatch, InstanceCallsWithoutALiveInstanceFail) {
  const auto& m = PinpointBox();
  double t = 1.0;
  SetParameterStruct set{0, FFMixed{0}};
  SetBeatinfoStruct beat{120.0f, 0.5f};
  FFGLViewportStruct vp{0, 0, 64, 64};
  ProcessOpenGLStruct frame{0, nullptr, 0};
  GetParamEventsStruct events{0, nullptr};
  // Readable, aligned memory that no FF_INSTANTIATE_GL call returned: a handle that passes a null
  // test but still has to be rejected.
  alignas(16) static char bogus[256] = {};
  for (void* instance : {static_cast<void*>(nullptr), static_cast<void*>(bogus)}) {
    EXPECT_EQ(m.CallValue(FF_GET_PARAMETER_DISPLAY, 0, instance), FF_FAIL);
    EXPECT_EQ(m.CallPtr(FF_SET_PARAMETER, &set, instance), FF_FAIL);
    EXPECT_EQ(m.CallValue(FF_GET_PARAMETER, 0, instance), FF_FAIL);
    EXPECT_EQ(m.CallPtr(FF_PROCESS_OPENGL, &frame, instance), FF_FAIL);
    EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, instance), FF_FAIL);
    EXPECT_EQ(m.CallPtr(FF_SET_TIME, &t, instance), FF_FAIL);
    EXPECT_EQ(m.CallPtr(FF_RESIZE, &vp, instance), FF_FAIL);
    EXPECT_EQ(m.CallPtr(FF_SET_BEATINFO, &beat, instance), FF_FAIL);
    EXPECT_EQ(m.CallPtr(FF_GET_PARAMETER_EVENTS, &events, instance), FF_FAIL);
    EXPECT_EQ(m.CallValue(FF_GET_INPUT_STATUS, 0, instance), FF_FAIL);
  }
  // A global query naming an instance that does not exist fails too.
  EXPECT_EQ(m.CallValue(FF_GET_NUM_PARAMETERS, 0, bogus), FF_FAIL);
  // Here the missing argument is the viewport, without which no instance may be made.
  EXPECT_EQ(m.CallPtr(FF_INSTANTIATE_GL, nullptr), FF_FAIL);
}

// The order of calls is the test: count before initialising, initialise twice, keep three text
// pointers, deinitialise once, then read the pointers and query again.
TEST(Dispatch, ParameterMetadataWorksBeforeAndAfterInitialise) {
  const auto& m = PinpointBox();
  // Some hosts query before INITIALISE_V2, and some send DEINITIALISE after every instance while
  // keeping the texts they read: names, defaults and option texts stay valid until unload.
  EXPECT_EQ(m.CallValue(FF_GET_NUM_PARAMETERS, 0), kParamCount);
  EXPECT_EQ(m.CallValue(FF_INITIALISE_V2, 0), FF_SUCCESS);
  EXPECT_EQ(m.CallValue(FF_INITIALISE_V2, 0), FF_SUCCESS);
  // These pointers are kept, not copied, so the comparisons after FF_DEINITIALISE read the
  // plug-in's own memory and would expose texts freed too early.
  const char* name = m.CallText(FF_GET_PARAMETER_NAME, 0);
  const char* defaultText = m.CallText(FF_GET_PARAMETER_DEFAULT, 17);
  // Parameter 0, element 2: the third option of Blob_Source.
  GetParameterElementStruct element{0, 2};
  FFMixed in;
  in.PointerValue = &element;
  const char* option = static_cast<const char*>(m.Call(FF_GET_PARAMETER_ELEMENT_NAME, in).PointerValue);
  EXPECT_EQ(m.CallValue(FF_DEINITIALISE, 0), FF_SUCCESS);
  EXPECT_STREQ(name, "Blob_Source");
  EXPECT_STREQ(defaultText, "CCTV 04|KAVORA");
  EXPECT_STREQ(option, "Person");
  // Metadata must still be answered after FF_DEINITIALISE, from the first parameter to the last.
  EXPECT_EQ(m.CallValue(FF_GET_NUM_PARAMETERS, 0), kParamCount);
  EXPECT_STREQ(m.CallText(FF_GET_PARAMETER_NAME, 0), "Blob_Source");
  EXPECT_STREQ(m.CallText(FF_GET_PARAMETER_NAME, kParamCount - 1), "Render_Scale");
  EXPECT_STREQ(m.CallText(FF_GET_PARAMETER_NAME, kParamCount), "");  // out of range: empty
  // Type and default have no empty text to fall back on here, so an index out of range is reported
  // as FF_FAIL.
  EXPECT_EQ(m.CallValue(FF_GET_PARAMETER_TYPE, kParamCount), FF_FAIL);
  EXPECT_EQ(m.CallValue(FF_GET_PARAMETER_DEFAULT, kParamCount), FF_FAIL);
}

// One row per parameter kind: type, default, range, option elements.
TEST(Dispatch, TypesDefaultsRangesAndOptions) {
  const auto& m = PinpointBox();
  // A changed default, range or option list in the plug-in needs the same change here. For option
  // parameters the range is that of the element indexes: 3 elements give 0 to 2, and 12 give 0 to
  // 11.
  const struct {
    uint32_t index;
    uint32_t type;
    float def, min, max;
    uint32_t elements;
  } rows[] = {
      {0, FF_TYPE_OPTION, 2.0f, 0.0f, 2.0f, 3},      // Blob_Source
      {1, FF_TYPE_STANDARD, 0.5f, 0.02f, 0.98f, 0},  // Threshold
      {4, FF_TYPE_STANDARD, 2.0f, 1.0f, 5.0f, 0},    // Zoom
      {14, FF_TYPE_STANDARD, 0.9f, 0.0f, 0.99f, 0},  // Motion_Decay
      {33, FF_TYPE_OPTION, 0.0f, 0.0f, 11.0f, 12},   // Material
      {35, FF_TYPE_STANDARD, 1.0f, 0.0f, 2.0f, 0},   // Inertia
      {39, FF_TYPE_OPTION, 0.0f, 0.0f, 3.0f, 4},     // Render_Scale
  };
  for (const auto& r : rows) {
    EXPECT_EQ(m.CallValue(FF_GET_PARAMETER_TYPE, r.index), r.type) << r.index;
    // A float default comes back as its bit pattern in the 32-bit result, so it is turned back
    // into a float before comparing.
    EXPECT_FLOAT_EQ(BitsFloat(m.CallValue(FF_GET_PARAMETER_DEFAULT, r.index)), r.def) << r.index;
    // Both limits start at -1, which no row expects, so a call that reports success without
    // filling them in is caught.
    GetRangeStruct range{r.index, -1.0f, -1.0f};
    EXPECT_EQ(m.CallPtr(FF_GET_RANGE, &range), FF_SUCCESS);
    EXPECT_FLOAT_EQ(range.min, r.min) << r.index;
    EXPECT_FLOAT_EQ(range.max, r.max) << r.index;
    EXPECT_EQ(m.CallValue(FF_GET_NUM_PARAMETER_ELEMENTS, r.index), r.elements) << r.index;
    EXPECT_EQ(m.CallValue(FF_GET_PARAMETER_VISIBILITY, r.index), FF_TRUE);
    EXPECT_EQ(m.CallValue(FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, r.index), 0u);
    EXPECT_EQ(m.CallValue(FF_GET_PARAMETER_USAGE, r.index), 0u);
  }
  // Option elements: names in order, element value = index (so every option can be chosen).
  const char* sources[] = {"Motion", "Bright", "Person"};
  for (uint32_t e = 0; e < 3; ++e) {
    GetParameterElementStruct q{0, e};
    FFMixed in;
    in.PointerValue = &q;
    EXPECT_STREQ(static_cast<const char*>(m.Call(FF_GET_PARAMETER_ELEMENT_NAME, in).PointerValue),
                 sources[e]);
    // Element values are returned as float bits too: element 2 has to read back as 2.0.
    EXPECT_FLOAT_EQ(BitsFloat(m.CallPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &q)), float(e));
  }
  // Elements 0 to 2 exist, so 3 is the first one past the end.
  GetParameterElementStruct past{0, 3};
  EXPECT_EQ(m.CallPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &past), FF_FAIL);
  EXPECT_EQ(m.CallPtr(FF_GET_RANGE, nullptr), FF_FAIL);
  GetRangeStruct bad{kParamCount, 0, 0};
  EXPECT_EQ(m.CallPtr(FF_GET_RANGE, &bad), FF_FAIL);
}

// The limit counts the characters that may be written, and a NUL is added only when there is room
// left for it, so callers cannot count on a terminated text.
TEST(Dispatch, DisplayNamesAndGroupsFillTheHostBuffer) {
  const auto& m = PinpointBox();
  char buf[32];
  auto query = [&](uint32_t code, uint32_t index, uint32_t maxToWrite) {
    // Refilling with '#' before every query shows exactly which bytes the call wrote and clears
    // what the previous one left.
    std::memset(buf, '#', sizeof buf);
    GetStringStruct q{index, {buf, maxToWrite}};
    return m.CallPtr(code, &q);
  };
  // The limit of 31 leaves room for the 11 characters and the NUL, which EXPECT_STREQ needs to
  // find the end.
  EXPECT_EQ(query(FF_GET_PARAM_DISPLAY_NAME, 13, 31), FF_SUCCESS);  // Motion_Sens
  EXPECT_STREQ(buf, "Motion Sens");
  EXPECT_EQ(query(FF_GET_PARAM_DISPLAY_NAME, 13, 6), FF_SUCCESS);  // cut: no NUL added
  // Six characters fit, and the two '#' after them prove that nothing was written past the limit,
  // not even a terminator.
  EXPECT_EQ(std::string(buf, 8), "Motion##");
  EXPECT_EQ(query(FF_GET_PARAM_DISPLAY_NAME, 13, 11), FF_SUCCESS);  // exactly fits: no NUL
  // With a limit of 11 the whole name fits but its NUL does not, so byte 11 keeps its '#'.
  EXPECT_EQ(std::string(buf, 12), "Motion Sens#");
  EXPECT_EQ(query(FF_GET_PARAM_GROUP, 13, 31), FF_SUCCESS);  // no group: buffer untouched
  // Success does not imply that anything was written: a host has to clear its buffer before asking
  // for a group.
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(query(FF_GET_PARAM_DISPLAY_NAME, kParamCount, 31), FF_FAIL);
  // The index is valid and the limit is not zero, so the null buffer alone has to cause the
  // failure.
  GetStringStruct nullBuffer{0, {nullptr, 10}};
  EXPECT_EQ(m.CallPtr(FF_GET_PARAM_DISPLAY_NAME, &nullBuffer), FF_FAIL);
}

}  // namespace
