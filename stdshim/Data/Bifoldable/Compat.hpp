// Data.Bifoldable.Compat
//
// The platform names that stand for Data.Bifoldable; no code of its own.
#pragma once

#include <platform/core/bifoldable.hpp>

namespace data_bifoldable_compat {

using platform::Bifoldable;
using platform::bifoldl;
using platform::bifoldMap;
using platform::bifoldr;

}  // namespace data_bifoldable_compat
