// Control.Monad.ST.Lazy.Unsafe.Compat.Repl
//
// The names of Control.Monad.ST.Lazy.Unsafe.Compat, under a second module name.
#pragma once

#include "Control/Monad/ST/Lazy/Unsafe/Compat.hpp"

namespace foundry::control_monad_st_lazy_unsafe_compat_repl {
}  // namespace foundry::control_monad_st_lazy_unsafe_compat_repl
