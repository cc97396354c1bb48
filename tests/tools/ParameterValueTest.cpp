// `--set` parsing against a fixed set of parameter descriptions.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ParameterValue.h"
#include "ffgl/FFGLTypes.h"

namespace {

// Builds five parameters, one for each kind of value, and feeds them to the assignment parser with
// good and bad strings. Accepted strings are compared by index, number and text; rejected ones
// must throw with a message that contains the stated reason. Parameters are rebuilt for each case,
// so no case affects another.
std::vector<ParameterDescription> Parameters() {
  std::vector<ParameterDescription> parameters(5);
  parameters[0].name = "Amount";
  parameters[0].displayName = "Strength";
  parameters[0].type = ffgl::FF_TYPE_STANDARD;
  parameters[0].min = -1.0f;
  parameters[0].max = 1.0f;
  // Element values differ from their indices, and one element's name looks like an index.
  parameters[1].name = "Mode";
  parameters[1].type = ffgl::FF_TYPE_OPTION;
  parameters[1].options = {{"Low", 10.0f}, {"0", 20.0f}, {"High", 30.0f}};
  parameters[2].name = "Label";
  parameters[2].type = ffgl::FF_TYPE_TEXT;
  parameters[3].name = "Count";
  parameters[3].type = ffgl::FF_TYPE_INTEGER;
  parameters[3].max = 8.0f;
  parameters[4].name = "Data";
  parameters[4].type = ffgl::FF_TYPE_BUFFER;
  // The parser reports a parameter by this index, so it must match the vector position that the
  // cases expect.
  for (uint32_t i = 0; i < parameters.size(); ++i) parameters[i].index = i;
  return parameters;
}

TEST(ParameterValue, ParsesEachTypeToTheValueTheHostSends) {
  struct Case {
    const char* assignment;
    uint32_t index;
    float value;
    const char* text;
  };
  // An option's name is tried before its position: "Mode=0" picks the element named "0" (20), not
  // the first one (10), while "Mode=2" matches no name and falls back to position 2 (30). Text
  // splits at the first equals sign only, so "Label=a=b c" keeps "a=b c", and an empty text is
  // valid.
  for (const Case& c :
       {Case{"Amount=-0.25", 0, -0.25f, ""}, Case{"Strength=1", 0, 1.0f, ""}, Case{"Mode=High", 1, 30.0f, ""},
        Case{"Mode=2", 1, 30.0f, ""}, Case{"Mode=0", 1, 20.0f, ""}, Case{"Label=a=b c", 2, 0.0f, "a=b c"},
        Case{"Label=", 2, 0.0f, ""}, Case{"Count=8", 3, 8.0f, ""}}) {
    const ParameterSetting setting = ParseParameterSetting(Parameters(), c.assignment);
    EXPECT_EQ(setting.index, c.index) << c.assignment;
    EXPECT_EQ(setting.value, c.value) << c.assignment;
    EXPECT_EQ(setting.text, c.text) << c.assignment;
  }
}

TEST(ParameterValue, RejectsBadAssignmentsWithTheReason) {
  struct Case {
    const char* assignment;
    const char* message;
  };
  // Option names are case-sensitive, and positions run from 0 to 2, so "3" and "-1" match nothing.
  for (const Case& c : {Case{"Nope=1", "unknown parameter 'Nope'"}, Case{"Amount", "needs Name=value"},
                        Case{"Amount=", "needs a number"}, Case{"Amount=0.5x", "needs a number"},
                        Case{"Amount=nan", "needs a number"}, Case{"Amount=1.5", "values in -1..1"},
                        Case{"Mode=3", "no option '3'"}, Case{"Mode=high", "no option 'high'"},
                        Case{"Mode=-1", "no option '-1'"}, Case{"Count=2.5", "whole number"},
                        Case{"Data=1", "cannot be set"}}) {
    try {
      ParseParameterSetting(Parameters(), c.assignment);
      // Reached only if nothing was thrown; the failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << c.assignment << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.assignment << ": " << error.what();
    }
  }
}

}  // namespace
