// Data.Functor.Compose.Compat
//
// The platform names that stand for Data.Functor.Compose; no code of its own.
#pragma once

#include <platform/core/functors.hpp>

namespace foundry::data_functor_compose_compat {

using platform::Compose;
using platform::ComposeK;

}  // namespace foundry::data_functor_compose_compat
