// Control.Monad.ST.Unsafe.Compat
//
// Stands for Control.Monad.ST.Unsafe, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace control_monad_st_unsafe_compat {}  // namespace control_monad_st_unsafe_compat
}  // namespace foundry
