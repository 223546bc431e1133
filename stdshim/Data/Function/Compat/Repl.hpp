// Data.Function.Compat.Repl
//
// The names of Data.Function.Compat, under a second module name.
#pragma once

#include "Data/Function/Compat.hpp"

namespace foundry {
namespace data_function_compat_repl {}  // namespace data_function_compat_repl
}  // namespace foundry
