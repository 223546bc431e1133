// Data.Functor.Contravariant.Compat.Repl
//
// The names of Data.Functor.Contravariant.Compat, under a second module name.
#pragma once

#include "Data/Functor/Contravariant/Compat.hpp"

namespace foundry::data_functor_contravariant_compat_repl {
}  // namespace foundry::data_functor_contravariant_compat_repl
