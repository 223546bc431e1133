// The law table's rows for compositions of the other containers (pair indices).
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/data/map.hpp>

#include "laws.hpp"

namespace laws_compose_test {

using pairmesh_laws::element;
using pairmesh_laws::maybeOf;
using pairmesh_laws::row;
using platform::Int;

// Each row's generator makes small containers with few possible indices, so two draws often share
// some indices and differ in others. That fills both the common and the one-sided parts of the
// alignment.
TEST(Laws, Compositions) {
  using CLM = platform::ComposeK<platform::ListK, platform::MaybeK>;
  row<CLM>("Compose list Maybe", 20, [](std::mt19937_64& rng) {
    // Zero to four slots, each possibly empty. An empty slot yields no element but still takes a
    // position, so {3, nullopt, 5} has elements at outer positions 0 and 2.
    std::vector<std::optional<int>> outer(rng() % 5);
    for (auto& m : outer) m = maybeOf(rng);
    return platform::Compose<platform::ListK, platform::MaybeK, int>{outer};
  });
  using CMM = platform::ComposeK<platform::MaybeK, platform::MapK<Int>>;
  row<CMM>("Compose Maybe Map", 20, [](std::mt19937_64& rng) {
    std::optional<platform::Map<Int, int>> outer;
    // One draw in four leaves the outer optional empty; a present but empty map is a different
    // shape, reached when the loop below runs zero times.
    if (rng() % 4 != 0) {
      outer = platform::Map<Int, int>();
      for (int k = static_cast<int>(rng() % 6); k > 0; --k) outer = outer->insert(static_cast<Int>(rng() % 8), element(rng));
    }
    return platform::Compose<platform::MaybeK, platform::MapK<Int>, int>{outer};
  });
}

}  // namespace laws_compose_test
