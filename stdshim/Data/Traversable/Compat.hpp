// Data.Traversable.Compat
//
// Stands for Data.Traversable, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_traversable_compat {}  // namespace data_traversable_compat
}  // namespace foundry
