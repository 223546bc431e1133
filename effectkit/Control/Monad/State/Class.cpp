/*
 * Supplies the explicit instantiation definitions that the header's `extern template` declarations
 * rely on.
 */
#include "Control/Monad/State/Class.hpp"

namespace foundry::control_monad_state_class {

// Dropping a row here means dropping its `extern template` line too.
template struct MonadState<platform::StrictStateTK<platform::Int, platform::IdentityK>>;
template struct MonadState<platform::StateTK<platform::Int, platform::IdentityK>>;
template struct MonadState<platform::StrictStateTK<platform::Word64, platform::IdentityK>>;

}  // namespace foundry::control_monad_state_class
