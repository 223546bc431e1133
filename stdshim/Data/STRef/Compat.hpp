// Data.STRef.Compat
//
// The platform names that stand for Data.STRef; no code of its own.
#pragma once

#include <platform/control/ref.hpp>

namespace foundry::data_stref_compat {

using platform::modifySTRef;
using platform::modifySTRefPrime;
using platform::newSTRef;
using platform::readSTRef;
using platform::STRef;
using platform::writeSTRef;

}  // namespace foundry::data_stref_compat
