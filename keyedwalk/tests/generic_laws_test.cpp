// The law table's rows for the generic representation types: indices combined from the
// components' as for the functor combinators.
#include <gtest/gtest.h>

#include "laws.hpp"

namespace foundry::generic_laws_test {

using laws::row;
using platform::ListK;

TEST(Laws, GenericRepresentationTypes) {
  namespace g = platform::generic;
  row(":.:", 15, [](std::mt19937_64& rng) {
    auto [outer, expected] = laws::nested(rng);
    return std::pair(g::Compose<ListK, ListK, int>{outer}, expected);
  });
  row(":*:", 15, [](std::mt19937_64& rng) {
    auto [xy, expected] = laws::sides(rng);
    return std::pair(g::Product<ListK, ListK, int>{xy.first, xy.second}, expected);
  });
  row(":+:", 10, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 6);
    return std::pair(g::Sum<g::Par1K, ListK, int>::R1(xs), laws::rightsOf(xs));
  });
  row("Rec1", 10, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 8);
    return std::pair(g::Rec1<ListK, int>{xs}, laws::positions(xs));
  });
}

}  // namespace foundry::generic_laws_test
