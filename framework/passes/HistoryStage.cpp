// Echo history.
#include "HistoryStage.h"

#include <algorithm>

#include "ScopedBindings.h"

namespace fxsrc {
// Keeps a ring of copies of the input frame. Run first settles the slots for the wanted size and
// count, then decides whether a capture is due, and either fills every slot in use with the
// current input or overwrites one. writeIndex_ names the slot to overwrite next, so the newest
// capture lies just behind it, and SlotFor counts back from there.
extern const char echo_copy[];
}

namespace fx {

namespace {
constexpr double kMinInterval = 0.02;    // seconds
constexpr double kStaleHistory = 1.5;    // seconds without a capture: refill every slot
// Host times built from frame counts (k / 60) land a hair under a whole interval.
constexpr double kIntervalTolerance = 1e-6;
}  // namespace

bool HistoryStage::Compile() { return CompilePass(copy_, fxsrc::echo_copy); }

bool HistoryStage::SlotsReady(int count) const {
  for (int i = 0; i < count; ++i)
    if (!slots_[i].IsReady()) return false;
  return true;
}

void HistoryStage::ReleaseSlots() {
  for (auto& slot : slots_) slot.Release();
}

void HistoryStage::Run(const ffglex::ScreenQuad& quad, const FrameContext& ctx, const HistorySettings& s,
                       double interval, const TargetFactory& create) {
  count_ = s.count;
  bool forced = false;
  const TargetSize size = HistorySize(ctx.viewport[2], ctx.viewport[3], s);
  // The slot check catches a count that grew at an unchanged size. If creation fails, size_ stays
  // empty, which makes Ready false and skips the capture below.
  if (size != size_ || !SlotsReady(count_)) {
    ReleaseSlots();
    size_ = TargetSize{};
    bool created = true;
    for (int i = 0; i < count_ && created; ++i) created = create(slots_[i], size.width, size.height, GL_RGBA8);
    if (created) {
      size_ = size;
      forced = true;
    } else {
      ReleaseSlots();
    }
  }

  const double now = ctx.hostTime;
  const double since = now - lastCapture_;
  // A negative difference means the host clock jumped back; without a refill, captures would stall
  // until it caught up.
  if (lastCapture_ < 0.0 || since < 0.0 || since > kStaleHistory) forced = true;
  // An interval of 0 is raised to 0.02 s, so at 60 frames per second every second frame is
  // captured.
  if (!Ready() || !(forced || since >= std::max(interval, kMinInterval) - kIntervalTolerance)) return;

  ffglex::ScopedSamplerActivation input(0, ctx.input);
  copy_.Use();
  copy_.Set("inputTexture", 0);
  copy_.Set("maxUV", ctx.maxU, ctx.maxV);
  if (forced) {
    for (int i = 0; i < count_; ++i) {
      DrawInto(slots_[i], quad);
      stamps_[i] = now;
    }
    writeIndex_ = 0;
  } else {
    DrawInto(slots_[writeIndex_], quad);
    stamps_[writeIndex_] = now;
    writeIndex_ = (writeIndex_ + 1) % count_;
  }
  lastCapture_ = now;
}

int HistoryStage::SlotFor(int i) const {
  if (count_ < 1) return 0;
  const int back = std::min(std::max(i, 0), count_ - 1);
  // The remainder of a negative number is negative in C++, hence the added count_: with
  // writeIndex_ 0 and four slots, i = 0 gives -1, then slot 3.
  return ((writeIndex_ - 1 - back) % count_ + count_) % count_;
}

float HistoryStage::EchoAge(int i, double now) const { return float(std::max(0.0, now - stamps_[SlotFor(i)])); }

void HistoryStage::Release() {
  copy_.Release();
  ReleaseSlots();
  size_ = TargetSize{};
  writeIndex_ = 0;
  // A negative time makes the next Run refill the slots, so the old stamps need no reset.
  lastCapture_ = -1.0;
}

}  // namespace fx
