// Foreign.Marshal.Array.Compat
//
// Stands for Foreign.Marshal.Array, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace foreign_marshal_array_compat {}  // namespace foreign_marshal_array_compat
}  // namespace foundry
