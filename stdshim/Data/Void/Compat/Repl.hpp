// Data.Void.Compat.Repl
//
// The names of Data.Void.Compat, under a second module name.
#pragma once

#include "Data/Void/Compat.hpp"

namespace foundry::data_void_compat_repl {

using data_void_compat::Void;

}  // namespace foundry::data_void_compat_repl
