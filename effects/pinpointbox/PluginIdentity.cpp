// The plug-in's identity and factory, registered from the effect's own folder: "R6T3" /
// "Qor PinpointBox", FFGL API 2.1, an effect, version 1.0 (the version the release packages carry),
// creating one Kest_PinpointBox per instance.
#include "Kest_PinpointBox.h"
#include "PluginRegistration.h"

namespace {

const ffgl::PluginRegistration kRegistration({
    &ffgl::MakePlugin<Kest_PinpointBox>,
    "R6T3",
    "Qor PinpointBox",
    2, 1,  // FFGL API
    1, 0,  // plug-in version
    ffgl::FF_EFFECT,
    "",  // description
    "",  // about
});

}  // namespace
