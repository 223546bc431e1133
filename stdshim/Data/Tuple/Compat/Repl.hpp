// Data.Tuple.Compat.Repl
//
// The names of Data.Tuple.Compat, under a second module name.
#pragma once

#include "Data/Tuple/Compat.hpp"

namespace foundry::data_tuple_compat_repl {

using data_tuple_compat::Solo;
using data_tuple_compat::SoloK;

}  // namespace foundry::data_tuple_compat_repl
