#include "Language/Quillon/Kiln/Datatype/Internal.hpp"

namespace foundry::language_quillon_kiln_datatype_internal {

// Never destroyed, so that they stay usable during static destruction.
const platform::Name& eqTypeName() {
  static const platform::Name* const name =
      new platform::Name(platform::mkNameG_tc(U"corvex-prim", U"Corvex.Types", U"~"));
  return *name;
}
const platform::Name& starKindName() {
  static const platform::Name* const name =
      new platform::Name(platform::mkNameG_tc(U"corvex-prim", U"Corvex.Prim", U"*"));
  return *name;
}

}  // namespace foundry::language_quillon_kiln_datatype_internal
