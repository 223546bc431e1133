// Data.Bifoldable.Compat
//
// The platform names that stand for Data.Bifoldable; no code of its own.
#pragma once

#include <platform/core/bifoldable.hpp>

namespace foundry::data_bifoldable_compat {

using platform::Bifoldable;
using platform::bifoldl;
using platform::bifoldMap;
using platform::bifoldr;

}  // namespace foundry::data_bifoldable_compat
