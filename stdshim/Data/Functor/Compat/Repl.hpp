// Data.Functor.Compat.Repl
//
// The names of Data.Functor.Compat, under a second module name.
#pragma once

#include "Data/Functor/Compat.hpp"

namespace foundry::data_functor_compat_repl {

using data_functor_compat::fmap;
using data_functor_compat::Functor;
using data_functor_compat::replace;
using data_functor_compat::unzip;

}  // namespace foundry::data_functor_compat_repl
