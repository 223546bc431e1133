// Data.Semigroup.Compat
//
// The platform names that stand for Data.Semigroup; no code of its own.
#pragma once

#include <platform/core/monoid.hpp>
#include <platform/core/wrappers.hpp>

namespace foundry::data_semigroup_compat {

using platform::All;
using platform::Any;
using platform::append;
using platform::Arg;
using platform::Dual;
using platform::Max;
using platform::Min;
using platform::Product;
using platform::sconcat;
using platform::Semigroup;
using platform::stimes;
using platform::Sum;
using platform::WrappedMonoid;
using platform::semigroup::First;
using platform::semigroup::Last;

}  // namespace foundry::data_semigroup_compat
