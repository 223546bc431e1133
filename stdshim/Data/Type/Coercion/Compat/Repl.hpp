// Data.Type.Coercion.Compat.Repl
//
// The names of Data.Type.Coercion.Compat, under a second module name.
#pragma once

#include "Data/Type/Coercion/Compat.hpp"

namespace foundry {
namespace data_type_coercion_compat_repl {}  // namespace data_type_coercion_compat_repl
}  // namespace foundry
