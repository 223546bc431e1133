// Foreign.Marshal.Alloc.Compat
//
// Stands for Foreign.Marshal.Alloc, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace foreign_marshal_alloc_compat {}  // namespace foreign_marshal_alloc_compat
}  // namespace foundry
