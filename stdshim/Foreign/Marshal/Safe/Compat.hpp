// Foreign.Marshal.Safe.Compat
//
// Stands for Foreign.Marshal.Safe, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace foreign_marshal_safe_compat {}  // namespace foreign_marshal_safe_compat
}  // namespace foundry
