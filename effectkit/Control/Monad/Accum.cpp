/*
 * Provides the single explicit instantiation matching the header's extern template declaration,
 * for String accumulated over Identity.
 */
#include "Control/Monad/Accum.hpp"

namespace foundry::control_monad_accum {

template struct MonadAccum<platform::AccumTK<platform::String, platform::IdentityK>>;

}  // namespace foundry::control_monad_accum
