// Data.Function.Compat
//
// Stands for Data.Function, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_function_compat {}  // namespace data_function_compat
}  // namespace foundry
