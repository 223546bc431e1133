// Data.Type.Equality.Compat.Repl
//
// The names of Data.Type.Equality.Compat, under a second module name.
#pragma once

#include "Data/Type/Equality/Compat.hpp"

namespace foundry::data_type_equality_compat_repl {

using data_type_equality_compat::castWith;
using data_type_equality_compat::HRefl;
using data_type_equality_compat::HTypeEq;
using data_type_equality_compat::Refl;
using data_type_equality_compat::sym;
using data_type_equality_compat::TypeEq;

}  // namespace foundry::data_type_equality_compat_repl
