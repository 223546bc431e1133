// Control.Comonad.Identity
//
// No code of its own: the names of Control.Comonad and the platform's identity wrapper, whose
// comonad implementation Control.Comonad gives.
//
//   namespace comonad_identity = foundry::control_comonad_identity;
//   comonad_identity::extract(comonad_identity::Identity<int>{4});                   // 4
#pragma once

#include <platform/control/identity.hpp>

#include "Control/Comonad.hpp"

namespace foundry::control_comonad_identity {
using namespace control_comonad;
// The platform's wrapper is part of this module.
using platform::Identity;
using platform::IdentityK;
using platform::runIdentity;
}  // namespace foundry::control_comonad_identity
