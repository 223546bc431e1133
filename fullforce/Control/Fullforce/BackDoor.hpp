// Control.Fullforce.BackDoor
//
// The generic walk behind the defaults of Control.Fullforce, for code that builds its own
// implementations from a type's generic representation.
//
//   namespace bd = foundry::control_fullforce_backdoor;
//   struct Point { int x, y; };
//   FOUNDRY_GENERIC(Point, x, y);
//   Point point{1, 2};
//   bd::grnf(bd::RnfArgs<bd::Zero, Point>{}, point);   // the default rnf of a generic record
#pragma once

#include "Control/Fullforce.hpp"

namespace foundry::control_fullforce_backdoor {

using control_fullforce::GNFData;
using control_fullforce::grnf;
using control_fullforce::One;
using control_fullforce::RnfArgs;
using control_fullforce::RnfArgs0;
using control_fullforce::RnfArgs1;
using control_fullforce::Zero;

}  // namespace foundry::control_fullforce_backdoor
