// The law table's rows for the transformers and wrappers used as containers (the inner index, the
// inner order, reversed for Reverse) and for a composition over the ordered map.
#include <gtest/gtest.h>

#include <platform/data/map.hpp>

#include "laws.hpp"

namespace foundry::transformers_laws_test {

using laws::Pairs;
using laws::row;
using platform::Int;
using platform::ListK;
using platform::show;

TEST(Laws, TransformersAndWrappers) {
  row("IdentityT", 10, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 8);
    return std::pair(platform::IdentityT<ListK, int>(xs), laws::positions(xs));
  });
  row("Backwards", 10, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 8);
    return std::pair(platform::Backwards<ListK, int>{xs}, laws::positions(xs));
  });
  row("Reverse", 10, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 8);
    Pairs expected = laws::positions(xs);
    return std::pair(platform::Reverse<ListK, int>{xs}, Pairs(expected.rbegin(), expected.rend()));
  });
  row("Compose of maps in a Maybe", 10, [](std::mt19937_64& rng) {
    using M = platform::Map<Int, int>;
    M m;
    Pairs expected;
    for (Int k = 0; k < 5; ++k)
      if (rng() % 2) {
        int x = laws::element(rng);
        m = m.insert(k, x);
        expected.emplace_back(show(std::pair(platform::unit, k)), x);
      }
    return std::pair(platform::Compose<platform::MaybeK, platform::MapK<Int>, int>{platform::Just(m)}, expected);
  });
}

}  // namespace foundry::transformers_laws_test
