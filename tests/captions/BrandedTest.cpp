// Branded<T> over the framework base: parameter registration, caption line collection, and the
// brand pass on the GL context (uniforms, texture units, clean-up and rebuild).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "BackgroundLoader.h"
#include "Branded.h"
#include "EmbeddedFonts.h"
#include "CaptionTestSupport.h"
#include "FXBase.h"
#include "TestHost.h"
#include "TextureUnits.h"

namespace brandsrc {
// Exercises Branded through two small effects, one with a list of caption slots and one with a
// single text parameter. The first group of tests looks at the registered parameters and the
// collected lines. The second runs brand passes on a GL context: the fixture's program receives
// the uniforms, and the tests read these and the texture bindings back from GL. Logos and
// installed fonts load in the background, so those tests drain the loader and begin another pass
// before they expect the result.
extern const char brand[];
}
namespace fxsrc {
extern const char sampling[];
}

using namespace brand;

namespace {

using ffglqs::ParamRange;
using ffglqs::ParamText;

// Only completes the effect's setup. The pass tests hand BeginBrandPass the fixture's program
// instead.
constexpr const char* kBody = "void main() { fragColor = vec4(0.0); }";

// A tiny effect: one own parameter, optional parameters taken before the captions, then captions.
class CaptionEffect : public Branded<fx::FXBase> {
 public:
  CaptionEffect(const std::vector<CaptionSlotSpec>& slots, bool withFont, int logoPlace, int font,
                bool takeNames = false) {
    AddParam(ParamRange::Create("Own", 0.5f, {0.0f, 1.0f}));
    // Occupies two slot names before registration, one with a text parameter and one with a
    // parameter of another type.
    if (takeNames) {
      AddParam(ParamText::Create("Top_Left", "mine"));
      AddParam(ParamRange::Create("Tags", 0.25f, {0.0f, 1.0f}));
    }
    RegisterCaptions(slots, withFont, logoPlace, font);
    // Comes last so that the framework's parameters follow the caption, font and logo ones. The
    // fixed indices in the tests depend on this order.
    SetupEffect(kBody, false, 0, 0);
  }

  // Sets a parameter the way the host does: text for text and file parameters, else the value.
  void Set(const std::string& name, const std::string& text) { SetTextParameter(Index(name), text.c_str()); }
  void Set(const std::string& name, float value) { SetFloatParameter(Index(name), value); }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    CollectCaptionLines(lines);
    return lines;
  }

 private:
  std::size_t Index(const std::string& name) const {
    for (std::size_t i = 0; i < GetNumParams(); ++i)
      if (GetParam(i)->GetName() == name) return i;
    // An unknown name fails the test without stopping it; index 0 then lets the caller carry on
    // with "Own".
    ADD_FAILURE() << "no parameter " << name;
    return 0;
  }
};

// The one-parameter form.
class SingleTextEffect : public Branded<fx::FXBase> {
 public:
  SingleTextEffect() {
    // Must be the first registration, because SetCaption addresses the caption as parameter 0.
    AddBrandParams("Caption", "a|b", true, 0, 0);
    SetupEffect(kBody, false, 0, 0);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    CollectCaptionLines(lines);
    return lines;
  }
  void SetCaption(const std::string& text) { SetTextParameter(0, text.c_str()); }
};

// Five slots of two lines give ten rows, with the lines of "Tags" at 8 and 9. {TIME} changes every
// second, so tests that count row renders replace the text of "Top_Left".
const std::vector<CaptionSlotSpec> kFiveSlots = {{"Top_Left", "CAM 01|{TIME}", 2},
                                                 {"Top_Right", "REC", 2},
                                                 {"Bottom_Left", "", 2},
                                                 {"Bottom_Right", "{DATE}", 2},
                                                 {"Tags", "#one|#two", 2}};

// The range must lie within the registered parameters, as each one is dereferenced unchecked.
std::vector<std::string> Names(const ffglqs::Plugin& p, std::size_t from, std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = from; i < from + count; ++i) names.push_back(p.GetParam(i)->GetName());
  return names;
}

TEST(Branded, RegistersCaptionFontAndLogoParameters) {
  CaptionEffect e(kFiveSlots, true, 1, 0);
  EXPECT_TRUE(e.BrandFlag());
  EXPECT_NE(e.GetFragmentShader().find("#define FX_BRAND 1"), std::string::npos);
  // Thirteen names: the effect's own, five slots, the font and six for the logo.
  EXPECT_EQ(Names(e, 0, 13), (std::vector<std::string>{"Own", "Top_Left", "Top_Right", "Bottom_Left",
                                                       "Bottom_Right", "Tags", "Font", "Logo", "Logo_Place",
                                                       "Logo_Size", "Logo_X", "Logo_Y", "Logo_Opacity"}));
  EXPECT_GT(e.GetNumParams(), 13u);  // the framework's parameters follow
  for (std::size_t i = 1; i <= 6; ++i) EXPECT_EQ(e.GetParam(i)->GetGroup(), "Text") << i;
  for (std::size_t i = 7; i <= 12; ++i) EXPECT_EQ(e.GetParam(i)->GetGroup(), "Logo") << i;
  EXPECT_EQ(e.GetParam(0)->GetGroup(), "");
  EXPECT_EQ(e.GetParam(13)->GetGroup(), "");
  EXPECT_EQ(e.GetParam("Top_Left")->GetType(), uint32_t(ffgl::FF_TYPE_TEXT));
  EXPECT_EQ(e.GetParam("Top_Left")->GetDefaultText(), "CAM 01|{TIME}");

  const auto font = e.GetParam("Font");
  ASSERT_EQ(font->GetOptions().size(), FontCatalogue::Entries().size());
  EXPECT_EQ(font->GetOptions().front(), "Built-in Pixel");
  EXPECT_EQ(e.GetParam("Logo")->GetType(), uint32_t(ffgl::FF_TYPE_FILE));
  EXPECT_EQ(e.GetParam("Logo")->GetExtensions(),
            (std::vector<std::string>{"png", "jpg", "jpeg", "bmp", "tga", "gif"}));
  EXPECT_EQ(e.GetParam("Logo_Place")->GetOptions(),
            (std::vector<std::string>{"Off", "With Text", "Top Left", "Top Right", "Bottom Left",
                                      "Bottom Right", "Center"}));
  // The constructor's logoPlace becomes the default, and option 1 is "With Text".
  EXPECT_EQ(e.GetParam("Logo_Place")->GetDefault(), 1.0f);
  const struct {
    const char* name;
    float def, min, max;
  } ranges[] = {{"Logo_Size", 1.0f, 0.1f, 4.0f},
                {"Logo_X", 0.0f, -0.5f, 0.5f},
                {"Logo_Y", 0.0f, -0.5f, 0.5f},
                {"Logo_Opacity", 1.0f, 0.0f, 1.0f}};
  for (const auto& r : ranges) {
    const auto p = e.GetParam(r.name);
    EXPECT_EQ(p->GetDefault(), r.def) << r.name;
    EXPECT_EQ(p->GetRangeMin(), r.min) << r.name;
    EXPECT_EQ(p->GetRangeMax(), r.max) << r.name;
  }

  // Two instances list the same fonts.
  CaptionEffect other(kFiveSlots, true, 1, 0);
  EXPECT_EQ(other.GetParam("Font")->GetOptions(), font->GetOptions());
}

TEST(Branded, FontDefaultsAndOptionalFont) {
  const float last = float(FontCatalogue::Entries().size() - 1);
  // An index outside the catalogue is clamped: 100000 gives the last font and -4 the first.
  const std::pair<int, float> defaults[] = {{0, 0.0f}, {2, 2.0f}, {100000, last}, {-4, 0.0f}};
  for (const auto& [requested, expected] : defaults) {
    CaptionEffect e(kFiveSlots, true, 1, requested);
    EXPECT_EQ(e.GetParam("Font")->GetDefault(), expected) << requested;
  }
  CaptionEffect noFont(kFiveSlots, false, 1, 0);
  EXPECT_FALSE(noFont.GetParam("Font"));

  // No slots: "Font" without a group, the six logo parameters still added.
  CaptionEffect noSlots({}, true, 3, 0);
  // Starts at 1 to pass over "Own".
  EXPECT_EQ(Names(noSlots, 1, 7), (std::vector<std::string>{"Font", "Logo", "Logo_Place", "Logo_Size",
                                                            "Logo_X", "Logo_Y", "Logo_Opacity"}));
  EXPECT_EQ(noSlots.GetParam("Font")->GetGroup(), "");
  EXPECT_EQ(noSlots.GetParam("Logo_Place")->GetDefault(), 3.0f);
  EXPECT_TRUE(noSlots.Lines().empty());
}

TEST(Branded, CollectsExactlyEachSlotsLineCount) {
  // Line counts below 1 are raised to 1, so the slots give 1 + 3 + 1 = 5 lines. Surplus text is
  // dropped ("b" and "c") and missing lines are blank, which keeps the first line of each slot at
  // a fixed index whatever the text.
  CaptionEffect e({{"One", "a|b|c", 0}, {"Two", "x", 3}, {"Three", "p|q|r|s", -2}}, true, 1, 0);
  EXPECT_EQ(e.CaptionSlots()[0].lineCount, 1);
  EXPECT_EQ(e.CaptionSlots()[2].lineCount, 1);
  EXPECT_EQ(e.Lines(), (std::vector<std::string>{"a", "x", "", "", "p"}));
  // "\r\n" is one break but "\n\r" is two, so the text splits into "1", "2", "" and "3", and the
  // fourth piece exceeds the slot's three lines.
  e.Set("Two", "1\r\n2\n\r3");
  EXPECT_EQ(e.Lines(), (std::vector<std::string>{"a", "1", "2", "", "p"}));
}

TEST(Branded, NamesTakenBeforeRegistrationAreKept) {
  CaptionEffect e(kFiveSlots, true, 1, 0, true);
  const auto topLeft = e.GetParam("Top_Left");
  EXPECT_EQ(topLeft->GetDefaultText(), "mine");
  EXPECT_EQ(topLeft->GetGroup(), "");
  EXPECT_EQ(e.GetParam("Tags")->GetType(), uint32_t(ffgl::FF_TYPE_STANDARD));
  // "Tags" is not a text parameter: its two lines are empty.
  const std::vector<std::string> lines = e.Lines();
  ASSERT_EQ(lines.size(), 10u);
  // A text parameter that already had the slot's name still supplies the slot's lines.
  EXPECT_EQ(lines[0], "mine");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], "");
}

TEST(Branded, SingleTextParameterGivesAllItsLines) {
  SingleTextEffect e;
  EXPECT_EQ(e.GetParam(0)->GetName(), "Caption");
  EXPECT_EQ(e.GetParam(0)->GetGroup(), "");
  EXPECT_EQ(e.GetParam("Font")->GetGroup(), "");
  // Without a slot line count the text alone decides: two pieces, two lines, no padding.
  EXPECT_EQ(e.Lines(), (std::vector<std::string>{"a", "b"}));
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += (i ? "|" : "") + std::to_string(i);
  e.SetCaption(twenty);
  EXPECT_EQ(e.Lines().size(), 16u);  // lines past the 16th are not made
}

class BrandedPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testhost::EnsureGLContext();
    // The output is not checked. main calls the kit and samples brandLogo so that the uniforms
    // stay in use: a linker may drop unused ones, and glGetUniformLocation then returns -1.
    const std::string text = std::string(
                                 "#version 410 core\nin vec2 i_uv;\nout vec4 fragColor;\n"
                                 "uniform vec2 resolution;\n"
                                 "float ASPECT() { return resolution.x / max(resolution.y, 1.0); }\n"
                                 "vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }\n") +
                             fxsrc::sampling + brandsrc::brand +
                             "void main() { fragColor = brandScreen(vec4(brandInk(0, i_uv) + "
                             "brandW(15)), i_uv) + texture(brandLogo, i_uv); }\n";
    program = std::make_unique<captiontest::TestProgram>(text);
    // A fatal failure in SetUp keeps the test body from running without a program.
    ASSERT_TRUE(program->Ok());
    glUseProgram(program->Id());
  }
  void TearDown() override {
    // GL only marks a program for deletion while it is in use, so it is released before the
    // fixture destroys it. The active unit is reset as well, since a brand pass leaves unit 1
    // active.
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
  }

  int UniformInt(const char* name) {
    GLint v = 0;
    // Reads from the program object, whichever program is current. A sampler reads back as its
    // texture unit number.
    glGetUniformiv(program->Id(), glGetUniformLocation(program->Id(), name), &v);
    return v;
  }
  std::array<float, 4> UniformVec4(const char* name) {
    std::array<float, 4> v{};
    glGetUniformfv(program->Id(), glGetUniformLocation(program->Id(), name), v.data());
    return v;
  }
  static GLuint BoundOn(GLenum unit) {
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // GL reports the binding of the active unit only, so the unit is switched for the query and
    // then put back, which keeps ActiveUnit's answer unaffected.
    glActiveTexture(unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GLenum(active));
    return GLuint(bound);
  }
  static GLint ActiveUnit() {
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    return active;
  }

  // Brand passes until the logo chosen has been decoded in the background and uploaded.
  template <class Effect>
  void SettledPass(Effect& e) {
    // The last pass is left open for the caller to inspect and end.
    e.BeginBrandPass(program->Id());
    // The limit of 100 frames turns a load that never finishes into the failure below instead of a
    // hang.
    for (int frame = 0; e.Logo().Loading() && frame < 100; ++frame) {
      e.EndBrandPass();
      // Waits for the background work; the next pass can then take up the decoded logo.
      BackgroundLoader::Instance().Drain();
      e.BeginBrandPass(program->Id());
    }
    ASSERT_FALSE(e.Logo().Loading());
  }

  // Held by pointer because the program can be built only once SetUp has made a GL context.
  std::unique_ptr<captiontest::TestProgram> program;
  captiontest::TempFolder dir;
};

TEST_F(BrandedPassTest, SetsUniformsAndBindsUnits) {
  std::vector<CaptionSlotSpec> many;
  for (int i = 0; i < 6; ++i) many.push_back({"S" + std::to_string(i), "a|b|c", 3});  // 18 lines
  CaptionEffect e(many, true, 1, 0);
  captiontest::WritePng(dir.File("logo.png"), 8, 2, captiontest::Solid(8, 2, 255, 0, 0, 255));
  // The quotes and the newline around the path must be stripped for the logo to load.
  e.Set("Logo", "\"" + dir.File("logo.png") + "\"\n");
  // Halfway between two options; brandLogoInfo below shows it rounded up to 3.
  e.Set("Logo_Place", 2.5f);
  e.Set("Logo_Size", 2.0f);
  e.Set("Logo_X", -0.25f);
  e.Set("Logo_Y", 0.5f);
  e.Set("Logo_Opacity", 0.75f);

  SettledPass(e);
  // Six slots of three make 18 lines, but the pass stops at 16.
  EXPECT_EQ(UniformInt("brandLines"), 16);
  EXPECT_EQ(UniformInt("brandTex"), int(fx::kBrandAtlasUnit));
  EXPECT_EQ(UniformInt("brandLogo"), int(fx::kBrandLogoUnit));
  EXPECT_EQ(ActiveUnit(), GL_TEXTURE1);
  EXPECT_EQ(BoundOn(GL_TEXTURE0 + fx::kBrandAtlasUnit), e.Atlas().Texture());
  EXPECT_EQ(BoundOn(GL_TEXTURE0 + fx::kBrandLogoUnit), e.Logo().Texture());
  // In order: loaded flag, aspect 8 / 2 = 4, placement and opacity.
  EXPECT_EQ(UniformVec4("brandLogoInfo"), (std::array<float, 4>{1.0f, 4.0f, 3.0f, 0.75f}));
  EXPECT_EQ(UniformVec4("brandLogoPos"), (std::array<float, 4>{-0.25f, 0.5f, 2.0f, 2.0f}));
  // Row 15 starts 15 x 64 = 960 pixels into an atlas 1024 high.
  EXPECT_FLOAT_EQ(UniformVec4("brandRow[15]")[1], 960.0f / 1024);
  EXPECT_GT(UniformVec4("brandRow[15]")[3], 0.0f);

  e.EndBrandPass();
  EXPECT_EQ(BoundOn(GL_TEXTURE0 + fx::kBrandAtlasUnit), 0u);
  EXPECT_EQ(BoundOn(GL_TEXTURE0 + fx::kBrandLogoUnit), 0u);
  EXPECT_EQ(ActiveUnit(), GL_TEXTURE1);

  // A GL clean-up frees the atlas and the logo; the next frame shows the same again.
  const uint32_t logoTexture = e.Logo().Texture();
  e.Clean();
  EXPECT_EQ(e.Atlas().Texture(), 0u);
  EXPECT_EQ(e.Logo().Texture(), 0u);
  // Asking GL about the saved name shows that the texture itself was deleted; the zero above shows
  // only that the effect let go of it.
  EXPECT_FALSE(glIsTexture(logoTexture));
  // The parameters outlive the clean-up, so the logo comes back from the same path without being
  // set again.
  SettledPass(e);
  EXPECT_NE(e.Atlas().Texture(), 0u);
  EXPECT_TRUE(e.Logo().HasLogo());
  EXPECT_EQ(UniformInt("brandLines"), 16);
  EXPECT_EQ(UniformVec4("brandLogoInfo")[0], 1.0f);
  e.EndBrandPass();
  e.Clean();
}

TEST_F(BrandedPassTest, NoCaptionsAndMissingLogoParametersReadAsDefaults) {
  CaptionEffect e({}, false, 0, 0);
  e.Set("Logo", dir.File("missing.png"));
  e.BeginBrandPass(program->Id());
  EXPECT_EQ(UniformInt("brandLines"), 0);
  // The atlas exists even without a line to draw, so the sampler has a texture bound.
  EXPECT_NE(e.Atlas().Texture(), 0u);
  EXPECT_EQ(BoundOn(GL_TEXTURE0 + fx::kBrandAtlasUnit), e.Atlas().Texture());
  for (int k = 0; k < 16; ++k) {
    const std::string name = "brandRow[" + std::to_string(k) + "]";
    EXPECT_EQ(UniformVec4(name.c_str()), (std::array<float, 4>{0, 0, 0, 0})) << k;
  }
  // The file does not exist, so the loaded flag is 0 and the aspect falls back to 1. Placement and
  // opacity keep their defaults, 0 and 1.
  EXPECT_EQ(UniformVec4("brandLogoInfo"), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(UniformVec4("brandLogoPos"), (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
  e.EndBrandPass();
  e.Clean();
}

TEST_F(BrandedPassTest, FontChangeReRendersEveryRowOnce) {
  CaptionEffect e(kFiveSlots, true, 1, 0);
  e.Set("Top_Left", std::string("CAM 01"));
  e.BeginBrandPass(program->Id());
  const int first = e.Atlas().RowRenderCount();
  // Five slots of two lines: blank rows are rendered and counted too.
  EXPECT_EQ(first, 10);
  e.BeginBrandPass(program->Id());
  // With text and font unchanged, a further pass reuses the rows already in the atlas.
  EXPECT_EQ(e.Atlas().RowRenderCount(), first);
  // Entry 1 is an embedded font, ready at once, so the next pass already draws with it and no
  // drain is needed.
  e.Set("Font", 1.0f);
  e.BeginBrandPass(program->Id());
  EXPECT_EQ(e.Atlas().RowRenderCount(), first + 10);
  e.BeginBrandPass(program->Id());
  EXPECT_EQ(e.Atlas().RowRenderCount(), first + 10);
  e.EndBrandPass();
  e.Clean();
}

TEST_F(BrandedPassTest, InstalledFontDrawsOnceLoadedInTheBackground) {
  const std::vector<FontEntry>& catalogue = FontCatalogue::Entries();
  // The built-in pixel font and the embedded fonts come first in the catalogue, so the last entry
  // is an installed font only if there are more than these.
  if (catalogue.size() <= 1 + kEmbeddedFontCount) GTEST_SKIP() << "no installed fonts";
  CaptionEffect e(kFiveSlots, true, 1, 0);
  e.Set("Top_Left", std::string("CAM 01"));  // a clock row would re-render every second
  e.BeginBrandPass(program->Id());
  const int first = e.Atlas().RowRenderCount();
  // Not loaded yet: the pixel font keeps drawing, nothing is re-rendered and nothing waits.
  e.Set("Font", float(catalogue.size() - 1));
  e.BeginBrandPass(program->Id());
  const int afterChange = e.Atlas().RowRenderCount();
  EXPECT_EQ(afterChange, first);
  BackgroundLoader::Instance().Drain();
  e.BeginBrandPass(program->Id());
  // Once the font has loaded, the next pass notices it without any parameter change and redraws
  // all ten rows.
  EXPECT_EQ(e.Atlas().RowRenderCount(), first + 10);
  e.EndBrandPass();
  e.Clean();
}

}  // namespace
