// The law table's rows for the functor combinators: indices combined from the components'.
#include <gtest/gtest.h>

#include "laws.hpp"

namespace foundry::combinators_laws_test {

using laws::Either;
using laws::Pairs;
using laws::row;
using platform::Int;
using platform::ListK;
using platform::show;

TEST(Laws, FunctorCombinators) {
  // The outer list and its expected (index, element) pairs come from the same draw, so the
  // combined indices are checked against a list built apart from Compose.
  row("Compose", 20, [](std::mt19937_64& rng) {
    auto [outer, expected] = laws::nested(rng);
    return std::pair(platform::Compose<ListK, ListK, int>{outer}, expected);
  });
  row("Product", 20, [](std::mt19937_64& rng) {
    auto [xy, expected] = laws::sides(rng);
    return std::pair(platform::functor::Product<ListK, ListK, int>{xy.first, xy.second}, expected);
  });
  row("Sum", 20, [](std::mt19937_64& rng) {
    using S = platform::functor::Sum<ListK, ListK, int>;
    auto xs = laws::elementsOf(rng, 6);
    // An even draw tests InR and an odd one InL, whose expected indices are built here: xs of {7,
    // 9} gives Left 0 with 7 and Left 1 with 9.
    if (rng() % 2 == 0) return std::pair(S::InR(xs), laws::rightsOf(xs));
    Pairs expected;
    for (std::size_t k = 0; k < xs.size(); ++k) expected.emplace_back(show(Either(platform::Left(static_cast<Int>(k)))), xs[k]);
    return std::pair(S::InL(xs), expected);
  });
}

}  // namespace foundry::combinators_laws_test
