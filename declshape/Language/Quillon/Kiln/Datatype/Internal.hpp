// Language.Quillon.Kiln.Datatype.Internal
//
// The names of the equality constraint operator and of the kind of ordinary types, as the
// reflection writes them: global type-constructor names of package "corvex-prim".
//
//   namespace dsi = foundry::language_quillon_kiln_datatype_internal;
//   namespace platform = foundry::platform;
//   platform::show(dsi::eqTypeName());      // U"Corvex.Types.~"
//   platform::show(dsi::starKindName());    // U"Corvex.Prim.*"
//
// Both are made once, on first use, and shared.
#pragma once

#include <platform/reflect/syntax.hpp>

namespace foundry::language_quillon_kiln_datatype_internal {

// "~" of module "Corvex.Types".
[[nodiscard]] const platform::Name& eqTypeName();
// "*" of module "Corvex.Prim".
[[nodiscard]] const platform::Name& starKindName();

}  // namespace foundry::language_quillon_kiln_datatype_internal
