// Choosing the frame source for an --input value.
#include "FrameSource.h"

#include <stdexcept>

#include "ImageSequence.h"
#include "PngSequenceSource.h"
#include "SyntheticSource.h"
#include "VideoSource.h"

std::unique_ptr<FrameSource> OpenFrameSource(const FrameSourceSettings& settings) {
  if (settings.input == "synthetic") {
    return std::make_unique<SyntheticSource>(settings.width, settings.height, settings.alphaMatte);
  }
  if (settings.alphaMatte) throw std::runtime_error("--alpha matte applies to the synthetic input only");
  if (IsImageSequence(settings.input)) {
    return std::make_unique<PngSequenceSource>(ListImageSequence(settings.input), settings.width,
                                               settings.height);
  }
  return std::make_unique<VideoSource>(settings.input, settings.width, settings.height, settings.frames,
                                       settings.fps);
}
