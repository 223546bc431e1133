#include "Control/Monad/Base.hpp"

namespace control_monad_base {

template struct MonadBase<platform::IOK>;
template struct MonadBase<platform::STMK>;
template struct MonadBase<platform::MaybeK>;
template struct MonadBase<platform::ListK>;
template struct MonadBase<platform::IdentityK>;

}  // namespace control_monad_base
