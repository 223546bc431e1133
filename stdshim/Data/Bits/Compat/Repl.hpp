// Data.Bits.Compat.Repl
//
// The names of Data.Bits.Compat, under a second module name.
#pragma once

#include "Data/Bits/Compat.hpp"

namespace foundry {
namespace data_bits_compat_repl {}  // namespace data_bits_compat_repl
}  // namespace foundry
