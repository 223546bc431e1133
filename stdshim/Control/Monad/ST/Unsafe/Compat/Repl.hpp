// Control.Monad.ST.Unsafe.Compat.Repl
//
// The names of Control.Monad.ST.Unsafe.Compat, under a second module name.
#pragma once

#include "Control/Monad/ST/Unsafe/Compat.hpp"

namespace foundry {
namespace control_monad_st_unsafe_compat_repl {}  // namespace control_monad_st_unsafe_compat_repl
}  // namespace foundry
