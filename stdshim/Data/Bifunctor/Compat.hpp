// Data.Bifunctor.Compat
//
// The platform names that stand for Data.Bifunctor; no code of its own.
#pragma once

#include <platform/core/bifunctor.hpp>

namespace foundry::data_bifunctor_compat {

using platform::Bifunctor;
using platform::bimap;
using platform::first;
using platform::second;

}  // namespace foundry::data_bifunctor_compat
