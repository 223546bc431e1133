// Data.Bifoldable1.Compat
//
// Stands for Data.Bifoldable1, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_bifoldable1_compat {}  // namespace data_bifoldable1_compat
}  // namespace foundry
