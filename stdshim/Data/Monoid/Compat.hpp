// Data.Monoid.Compat
//
// The platform names that stand for Data.Monoid; no code of its own.
#pragma once

#include <platform/core/monoid.hpp>
#include <platform/core/wrappers.hpp>

namespace foundry::data_monoid_compat {

using platform::All;
using platform::Alt;
using platform::Any;
using platform::append;
using platform::Dual;
using platform::First;
using platform::Last;
using platform::mappend;
using platform::mconcat;
using platform::mempty;
using platform::Monoid;
using platform::Product;
using platform::Semigroup;
using platform::Sum;

}  // namespace foundry::data_monoid_compat
