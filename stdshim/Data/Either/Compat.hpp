// Data.Either.Compat
//
// The platform names that stand for Data.Either; no code of its own.
#pragma once

#include <platform/core/base.hpp>

namespace foundry::data_either_compat {

using platform::Either;
using platform::Left;
using platform::Right;

}  // namespace foundry::data_either_compat
