// Control.Comonad.Trans.Identity
//
// No code of its own: the platform's identity transformer, whose comonad implementations
// Control.Comonad gives (its `lower` and `cohoist` are in Control.Comonad.Trans.Class and
// Control.Comonad.Hoist.Class).
//
//   namespace platform = foundry::platform;
//   namespace control_comonad = foundry::control_comonad;
//   platform::IdentityT<platform::NonEmptyK, int> t(platform::NonEmpty<int>(3));
//   control_comonad::extract(t);                               // 3
#pragma once

#include <platform/control/transformers/identity.hpp>

#include "Control/Comonad.hpp"

namespace foundry::control_comonad_trans_identity {
// The platform's transformer is part of this module.
using platform::IdentityT;
using platform::IdentityTK;
using platform::IdentityTT;
using platform::runIdentityT;
}  // namespace foundry::control_comonad_trans_identity
