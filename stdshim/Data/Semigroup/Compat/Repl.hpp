// Data.Semigroup.Compat.Repl
//
// The names of Data.Semigroup.Compat, under a second module name.
#pragma once

#include "Data/Semigroup/Compat.hpp"

namespace foundry::data_semigroup_compat_repl {

using data_semigroup_compat::All;
using data_semigroup_compat::Any;
using data_semigroup_compat::append;
using data_semigroup_compat::Arg;
using data_semigroup_compat::Dual;
using data_semigroup_compat::First;
using data_semigroup_compat::Last;
using data_semigroup_compat::Max;
using data_semigroup_compat::Min;
using data_semigroup_compat::Product;
using data_semigroup_compat::sconcat;
using data_semigroup_compat::Semigroup;
using data_semigroup_compat::stimes;
using data_semigroup_compat::Sum;
using data_semigroup_compat::WrappedMonoid;

}  // namespace foundry::data_semigroup_compat_repl
