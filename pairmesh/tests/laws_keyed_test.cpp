// The law table's rows for the keyed containers: Map, IntMap and HashMap (the index the key),
// and the composition of Maybe over maps (pair indices), which shares the maps' instantiations.
#include <gtest/gtest.h>

#include <optional>

#include <platform/core/functors.hpp>
#include <platform/data/hashmap.hpp>
#include <platform/data/intmap.hpp>
#include <platform/data/map.hpp>

#include "laws.hpp"

namespace foundry::laws_keyed_test {

using pairmesh_laws::element;
using pairmesh_laws::row;
using platform::Int;

// Keys drawn from a small range, so that two maps share some.
std::vector<std::pair<Int, int>> randomEntries(std::mt19937_64& rng) {
  std::vector<std::pair<Int, int>> out(rng() % 12);
  for (auto& [k, v] : out) {
    k = static_cast<Int>(rng() % 25) - 12;
    v = element(rng);
  }
  return out;
}

TEST(Laws, Keyed) {
  row<platform::MapK<Int>>("Map", 30, [](std::mt19937_64& rng) { return platform::Map<Int, int>::fromList(randomEntries(rng)); });
  row<platform::IntMapK>("IntMap", 30, [](std::mt19937_64& rng) { return platform::IntMap<int>::fromList(randomEntries(rng)); });
  row<platform::HashMapK<Int>>("HashMap", 30, [](std::mt19937_64& rng) {
    return platform::HashMap<Int, int>::fromList(randomEntries(rng));
  });
  using CMM = platform::ComposeK<platform::MaybeK, platform::MapK<Int>>;
  row<CMM>("Compose Maybe Map", 20, [](std::mt19937_64& rng) {
    std::optional<platform::Map<Int, int>> outer;
    if (rng() % 4 != 0) {
      outer = platform::Map<Int, int>();
      for (int k = static_cast<int>(rng() % 6); k > 0; --k) outer = outer->insert(static_cast<Int>(rng() % 8), element(rng));
    }
    return platform::Compose<platform::MaybeK, platform::MapK<Int>, int>{outer};
  });
}

}  // namespace foundry::laws_keyed_test
