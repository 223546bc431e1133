// Data.Tuple.Compat
//
// The platform names that stand for Data.Tuple; no code of its own.
#pragma once

#include <platform/core/functors.hpp>

namespace foundry::data_tuple_compat {

using platform::Solo;
using platform::SoloK;

}  // namespace foundry::data_tuple_compat
