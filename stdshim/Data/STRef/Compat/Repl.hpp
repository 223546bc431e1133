// Data.STRef.Compat.Repl
//
// The names of Data.STRef.Compat, under a second module name.
#pragma once

#include "Data/STRef/Compat.hpp"

namespace foundry::data_stref_compat_repl {

using data_stref_compat::modifySTRef;
using data_stref_compat::modifySTRefPrime;
using data_stref_compat::newSTRef;
using data_stref_compat::readSTRef;
using data_stref_compat::STRef;
using data_stref_compat::writeSTRef;

}  // namespace foundry::data_stref_compat_repl
