// A minimal FFGL effect built on the kit alone: draws its input unchanged. Used to test
// ffgl-run against a plug-in other than ours and as the baseline of frame-time comparisons.
#include "Effect.h"
#include "PluginRegistration.h"

namespace {

class PassThrough : public ffglqs::Effect {
 public:
  PassThrough() {
    AddParam(ffglqs::ParamRange::Create("Gain", 1.0f, {0.0f, 2.0f}));
    SetFragmentShader("void main() { fragColor = texture(inputTexture, i_uv) * Gain; }\n");
  }
};

const ffgl::PluginRegistration kRegistration({
    &ffgl::MakePlugin<PassThrough>, "QPTH", "Qor PassThrough", 2, 1, 1, 0, ffgl::FF_EFFECT, "", ""});

}  // namespace
