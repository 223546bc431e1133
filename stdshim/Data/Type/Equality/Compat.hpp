// Data.Type.Equality.Compat
//
// The platform names that stand for Data.Type.Equality; no code of its own.
#pragma once

#include <platform/reflect/equality.hpp>

namespace foundry::data_type_equality_compat {

using platform::castWith;
using platform::HRefl;
using platform::HTypeEq;
using platform::Refl;
using platform::sym;
using platform::TypeEq;

}  // namespace foundry::data_type_equality_compat
