// Data.Functor.Const.Compat
//
// The platform names that stand for Data.Functor.Const; no code of its own.
#pragma once

#include <platform/core/functors.hpp>

namespace foundry::data_functor_const_compat {

using platform::Const;
using platform::ConstK;

}  // namespace foundry::data_functor_const_compat
