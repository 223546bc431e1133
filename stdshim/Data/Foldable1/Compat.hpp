// Data.Foldable1.Compat
//
// Stands for Data.Foldable1, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_foldable1_compat {}  // namespace data_foldable1_compat
}  // namespace foundry
