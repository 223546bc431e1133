// Data.String.Compat
//
// The platform names that stand for Data.String; no code of its own.
#pragma once

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>

namespace foundry::data_string_compat {

using platform::fromUtf8;
using platform::String;
using platform::utf8;

}  // namespace foundry::data_string_compat
