// Choosing the frame source for an --input value.
#include "FrameSource.h"

#include <filesystem>
#include <stdexcept>

#include "ImageSequence.h"
#include "PngSequenceSource.h"
#include "SyntheticSource.h"
#include "VideoSource.h"

// Picks one of three frame sources from the input string: the exact word "synthetic" first, then
// an image sequence, and otherwise a video file. The check can run on its own before rendering,
// and opening repeats it, so both report bad settings with the same exceptions.
void CheckFrameSource(const FrameSourceSettings& settings) {
  if (settings.input == "synthetic") return;
  if (settings.alphaMatte) throw std::invalid_argument("--alpha matte applies to the synthetic input only");
  if (settings.pace != SyntheticClip::Pace::kNatural) {
    throw std::invalid_argument("--pace applies to the synthetic input only");
  }
  if (IsImageSequence(settings.input)) {
    try {
      // The list is discarded; the call matters for its exception when no file is found, which is
      // rethrown as an argument error. A malformed pattern already throws std::invalid_argument
      // and passes the catch untouched.
      ListImageSequence(settings.input);
    } catch (const std::runtime_error& error) {
      throw std::invalid_argument(std::string("input: ") + error.what());
    }
    return;
  }
  std::error_code error;
  // With an error_code, a path that cannot be queried yields false instead of throwing, and so
  // gets the message below.
  if (!std::filesystem::is_regular_file(std::filesystem::u8path(settings.input), error)) {
    throw std::invalid_argument("input file '" + settings.input +
                                "' does not exist (--input takes synthetic, a PNG pattern or folder, or a video file)");
  }
}

std::unique_ptr<FrameSource> OpenFrameSource(const FrameSourceSettings& settings) {
  CheckFrameSource(settings);
  if (settings.input == "synthetic") {
    return std::make_unique<SyntheticSource>(settings.width, settings.height, settings.alphaMatte, settings.pace);
  }
  if (IsImageSequence(settings.input)) {
    return std::make_unique<PngSequenceSource>(ListImageSequence(settings.input), settings.width,
                                               settings.height);
  }
  return std::make_unique<VideoSource>(settings.input, settings.width, settings.height, settings.frames,
                                       settings.fps);
}
