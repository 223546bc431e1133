// Data.Functor.Sum.Compat
//
// The platform names that stand for Data.Functor.Sum; no code of its own.
#pragma once

#include <platform/core/functors.hpp>

namespace foundry::data_functor_sum_compat {

using platform::SumK;
using platform::functor::Sum;

}  // namespace foundry::data_functor_sum_compat
