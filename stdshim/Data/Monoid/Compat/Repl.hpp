// Data.Monoid.Compat.Repl
//
// The names of Data.Monoid.Compat, under a second module name.
#pragma once

#include "Data/Monoid/Compat.hpp"

namespace foundry::data_monoid_compat_repl {

using data_monoid_compat::All;
using data_monoid_compat::Alt;
using data_monoid_compat::Any;
using data_monoid_compat::append;
using data_monoid_compat::Dual;
using data_monoid_compat::First;
using data_monoid_compat::Last;
using data_monoid_compat::mappend;
using data_monoid_compat::mconcat;
using data_monoid_compat::mempty;
using data_monoid_compat::Monoid;
using data_monoid_compat::Product;
using data_monoid_compat::Semigroup;
using data_monoid_compat::Sum;

}  // namespace foundry::data_monoid_compat_repl
