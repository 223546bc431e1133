// Control.Concurrent.Compat
//
// Stands for Control.Concurrent, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace control_concurrent_compat {}  // namespace control_concurrent_compat
}  // namespace foundry
