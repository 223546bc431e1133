// Data.Functor.Contravariant.Compat
//
// Stands for Data.Functor.Contravariant, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_functor_contravariant_compat {}  // namespace data_functor_contravariant_compat
}  // namespace foundry
