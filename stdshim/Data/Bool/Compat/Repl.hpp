// Data.Bool.Compat.Repl
//
// The names of Data.Bool.Compat, under a second module name.
#pragma once

#include "Data/Bool/Compat.hpp"

namespace foundry {
namespace data_bool_compat_repl {}  // namespace data_bool_compat_repl
}  // namespace foundry
