/*
 * Gives the masking states their printed names, each thread its own masking state and pending-flag
 * pointer, and the program a constant table with one frame per state.
 */
#include <platform/control/io.hpp>
#include <platform/control/mask.hpp>

namespace foundry::platform {

void Show<MaskingState>::showsPrec(int, MaskingState m, String& out) {
  switch (m) {
    case MaskingState::Unmasked: out += U"Unmasked"; return;
    case MaskingState::MaskedInterruptible: out += U"MaskedInterruptible"; return;
    case MaskingState::MaskedUninterruptible: out += U"MaskedUninterruptible"; return;
  }
  // Each case above returns, so control gets here only when m holds a value that is none of the
  // three enumerators.
  FOUNDRY_UNREACHABLE("a masking state out of range");
}

namespace detail::async {
constinit thread_local MaskingState maskState = MaskingState::Unmasked;
constinit thread_local std::atomic<bool>* pendingFlag = nullptr;
}  // namespace detail::async

namespace detail::io {
const MaskFrame maskFrames[3] = {MaskFrame(MaskingState::Unmasked),
                                 MaskFrame(MaskingState::MaskedInterruptible),
                                 MaskFrame(MaskingState::MaskedUninterruptible)};
}  // namespace detail::io

}  // namespace foundry::platform
