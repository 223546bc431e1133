// Data.Functor.Sum.Compat.Repl
//
// The names of Data.Functor.Sum.Compat, under a second module name.
#pragma once

#include "Data/Functor/Sum/Compat.hpp"

namespace foundry::data_functor_sum_compat_repl {

using data_functor_sum_compat::Sum;
using data_functor_sum_compat::SumK;

}  // namespace foundry::data_functor_sum_compat_repl
