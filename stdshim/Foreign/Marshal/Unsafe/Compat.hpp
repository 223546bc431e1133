// Foreign.Marshal.Unsafe.Compat
//
// Stands for Foreign.Marshal.Unsafe, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace foreign_marshal_unsafe_compat {}  // namespace foreign_marshal_unsafe_compat
}  // namespace foundry
