// System.IO.Unsafe.Compat
//
// Stands for System.IO.Unsafe, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace system_io_unsafe_compat {}  // namespace system_io_unsafe_compat
}  // namespace foundry
