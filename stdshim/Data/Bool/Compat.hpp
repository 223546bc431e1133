// Data.Bool.Compat
//
// Stands for Data.Bool, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_bool_compat {}  // namespace data_bool_compat
}  // namespace foundry
