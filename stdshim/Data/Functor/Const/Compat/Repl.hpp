// Data.Functor.Const.Compat.Repl
//
// The names of Data.Functor.Const.Compat, under a second module name.
#pragma once

#include "Data/Functor/Const/Compat.hpp"

namespace foundry::data_functor_const_compat_repl {

using data_functor_const_compat::Const;
using data_functor_const_compat::ConstK;

}  // namespace foundry::data_functor_const_compat_repl
