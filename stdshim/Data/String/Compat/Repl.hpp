// Data.String.Compat.Repl
//
// The names of Data.String.Compat, under a second module name.
#pragma once

#include "Data/String/Compat.hpp"

namespace foundry::data_string_compat_repl {

using data_string_compat::fromUtf8;
using data_string_compat::String;
using data_string_compat::utf8;

}  // namespace foundry::data_string_compat_repl
