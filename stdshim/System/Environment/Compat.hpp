// System.Environment.Compat
//
// Stands for System.Environment, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace system_environment_compat {}  // namespace system_environment_compat
}  // namespace foundry
