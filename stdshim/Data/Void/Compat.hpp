// Data.Void.Compat
//
// The platform names that stand for Data.Void; no code of its own.
#pragma once

#include <platform/core/base.hpp>

namespace data_void_compat {

using platform::Void;

}  // namespace data_void_compat
