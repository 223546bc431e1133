// Control.Concurrent.MVar.Compat
//
// Stands for Control.Concurrent.MVar, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace control_concurrent_mvar_compat {}  // namespace control_concurrent_mvar_compat
}  // namespace foundry
