// Data.Either.Compat.Repl
//
// The names of Data.Either.Compat, under a second module name.
#pragma once

#include "Data/Either/Compat.hpp"

namespace foundry::data_either_compat_repl {

using data_either_compat::Either;
using data_either_compat::Left;
using data_either_compat::Right;

}  // namespace foundry::data_either_compat_repl
