// Data.Functor.Compose.Compat.Repl
//
// The names of Data.Functor.Compose.Compat, under a second module name.
#pragma once

#include "Data/Functor/Compose/Compat.hpp"

namespace foundry::data_functor_compose_compat_repl {

using data_functor_compose_compat::Compose;
using data_functor_compose_compat::ComposeK;

}  // namespace foundry::data_functor_compose_compat_repl
