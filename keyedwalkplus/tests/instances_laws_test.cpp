// The law table's rows for boxed vectors (the position from 0), hash maps (the key, in the map's
// order) and `Tagged` and `Solo` (index unit).
#include <gtest/gtest.h>

#include <algorithm>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "laws.hpp"

namespace foundry::instances_laws_test {

using laws::Pairs;
using laws::row;
using platform::Int;
using platform::show;

TEST(Laws, VectorsHashMapsTaggedSolo) {
  row("Vector", 30, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 20);
    return std::pair(platform::Vector<int>::fromList(xs), laws::positions(xs));
  });
  row("Vector slice", 10, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 20);
    auto v = platform::Vector<int>::fromList(xs);
    Int from = xs.empty() ? 0 : static_cast<Int>(rng() % xs.size());
    auto slice = v.drop(from);
    std::vector<int> rest(xs.begin() + from, xs.end());
    return std::pair(slice, laws::positions(rest));
  });
  row("HashMap", 30, [](std::mt19937_64& rng) {
    platform::HashMap<Int, int> m;
    int n = static_cast<int>(rng() % 25);
    for (int k = 0; k < n; ++k) m = m.insert(static_cast<Int>(rng() % 60) - 30, laws::element(rng));
    // The map's own order, which every operation shares.
    Pairs expected;
    for (auto it = m.begin(); it != m.end(); ++it) expected.emplace_back(show((*it).first), (*it).second);
    return std::pair(m, expected);
  });
  row("Tagged", 5, [](std::mt19937_64& rng) {
    int x = laws::element(rng);
    return std::pair(platform::Tagged<char, int>{x}, Pairs{{U"()", x}});
  });
  row("Solo", 5, [](std::mt19937_64& rng) {
    int x = laws::element(rng);
    return std::pair(platform::Solo<int>{x}, Pairs{{U"()", x}});
  });
}

}  // namespace foundry::instances_laws_test
