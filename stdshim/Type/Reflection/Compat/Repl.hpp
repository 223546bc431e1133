// Type.Reflection.Compat.Repl
//
// The names of Type.Reflection.Compat, under a second module name.
#pragma once

#include "Type/Reflection/Compat.hpp"

namespace foundry::type_reflection_compat_repl {

using type_reflection_compat::decTypeRep;
using type_reflection_compat::Refutation;
using type_reflection_compat::sameTypeRep;

}  // namespace foundry::type_reflection_compat_repl
