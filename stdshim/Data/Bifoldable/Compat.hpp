// Data.Bifoldable.Compat
//
// Stands for Data.Bifoldable, which the platform does not offer yet: no names.
#pragma once

namespace data_bifoldable_compat {}  // namespace data_bifoldable_compat
