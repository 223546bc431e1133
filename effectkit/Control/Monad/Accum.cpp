#include "Control/Monad/Accum.hpp"

namespace control_monad_accum {

template struct MonadAccum<platform::AccumTK<platform::String, platform::IdentityK>>;

}  // namespace control_monad_accum
