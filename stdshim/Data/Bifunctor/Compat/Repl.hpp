// Data.Bifunctor.Compat.Repl
//
// The names of Data.Bifunctor.Compat, under a second module name.
#pragma once

#include "Data/Bifunctor/Compat.hpp"

namespace foundry::data_bifunctor_compat_repl {

using data_bifunctor_compat::Bifunctor;
using data_bifunctor_compat::bimap;
using data_bifunctor_compat::first;
using data_bifunctor_compat::second;

}  // namespace foundry::data_bifunctor_compat_repl
