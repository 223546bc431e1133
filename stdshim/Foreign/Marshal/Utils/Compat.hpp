// Foreign.Marshal.Utils.Compat
//
// Stands for Foreign.Marshal.Utils, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace foreign_marshal_utils_compat {}  // namespace foreign_marshal_utils_compat
}  // namespace foundry
