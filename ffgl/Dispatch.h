// The kit's plugMain dispatcher: answers every FFGL function code from the registration, the
// process-wide prototype instance and the live instances.
#pragma once

#include "FFGLTypes.h"

namespace ffgl {

FFMixed Dispatch(uint32_t functionCode, FFMixed input, void* instanceID);

}  // namespace ffgl
