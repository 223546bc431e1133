// Data.Functor.Identity.Compat.Repl
//
// The names of Data.Functor.Identity.Compat, under a second module name.
#pragma once

#include "Data/Functor/Identity/Compat.hpp"

namespace foundry::data_functor_identity_compat_repl {

using data_functor_identity_compat::Identity;
using data_functor_identity_compat::IdentityK;
using data_functor_identity_compat::runIdentity;

}  // namespace foundry::data_functor_identity_compat_repl
