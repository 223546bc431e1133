// Data.Type.Coercion.Compat
//
// Stands for Data.Type.Coercion, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_type_coercion_compat {}  // namespace data_type_coercion_compat
}  // namespace foundry
