// Data.Void.Compat
//
// The platform names that stand for Data.Void; no code of its own.
#pragma once

#include <platform/core/base.hpp>

namespace foundry::data_void_compat {

using platform::Void;

}  // namespace foundry::data_void_compat
