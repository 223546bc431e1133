// Data.Bitraversable.Compat
//
// Stands for Data.Bitraversable, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_bitraversable_compat {}  // namespace data_bitraversable_compat
}  // namespace foundry
