// Data.Functor.Identity.Compat
//
// The platform names that stand for Data.Functor.Identity; no code of its own.
#pragma once

#include <platform/control/identity.hpp>

namespace foundry::data_functor_identity_compat {

using platform::Identity;
using platform::IdentityK;
using platform::runIdentity;

}  // namespace foundry::data_functor_identity_compat
