// Data.Functor.Product.Compat.Repl
//
// The names of Data.Functor.Product.Compat, under a second module name.
#pragma once

#include "Data/Functor/Product/Compat.hpp"

namespace foundry::data_functor_product_compat_repl {

using data_functor_product_compat::Product;
using data_functor_product_compat::ProductK;

}  // namespace foundry::data_functor_product_compat_repl
