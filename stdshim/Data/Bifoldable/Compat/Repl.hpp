// Data.Bifoldable.Compat.Repl
//
// The names of Data.Bifoldable.Compat, under a second module name.
#pragma once

#include "Data/Bifoldable/Compat.hpp"

namespace data_bifoldable_compat_repl {}  // namespace data_bifoldable_compat_repl
