// Foreign.Marshal.Compat
//
// Stands for Foreign.Marshal, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace foreign_marshal_compat {}  // namespace foreign_marshal_compat
}  // namespace foundry
