// Data.Typeable.Compat.Repl
//
// The names of Data.Typeable.Compat, under a second module name.
#pragma once

#include "Data/Typeable/Compat.hpp"

namespace foundry::data_typeable_compat_repl {

using data_typeable_compat::decT;
using data_typeable_compat::hdecT;
using data_typeable_compat::Refutation;

}  // namespace foundry::data_typeable_compat_repl
