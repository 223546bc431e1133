/*
 * Holds the one non-template piece of `unsnoc`: raising its endless-list error.
 */
#include "Data/List/Compat.hpp"

#include <platform/core/exception.hpp>

namespace foundry::data_list_compat::detail {

void unsnocEndless() { platform::error(U"unsnoc: endless list"); }

}  // namespace foundry::data_list_compat::detail
