// Data.Foldable.Compat
//
// Stands for Data.Foldable, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_foldable_compat {}  // namespace data_foldable_compat
}  // namespace foundry
