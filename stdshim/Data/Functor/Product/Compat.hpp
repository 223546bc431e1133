// Data.Functor.Product.Compat
//
// The platform names that stand for Data.Functor.Product; no code of its own.
#pragma once

#include <platform/core/functors.hpp>

namespace foundry::data_functor_product_compat {

using platform::ProductK;
using platform::functor::Product;

}  // namespace foundry::data_functor_product_compat
