// The law table's rows for trees (the path: no indexed alignment), for products of the other
// containers (Either indices) and for the composition of lists over Maybe (pair indices); the
// composition over maps stands with the maps in laws_keyed_test.cpp.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/data/tree.hpp>

#include "laws.hpp"

namespace foundry::laws_formers_test {

using pairmesh_laws::element;
using pairmesh_laws::elementsOf;
using pairmesh_laws::maybeOf;
using pairmesh_laws::row;
using platform::Int;

platform::Tree<int> randomTree(std::mt19937_64& rng, int& budget) {
  int label = element(rng);
  std::vector<platform::Tree<int>> kids;
  int n = budget > 0 ? static_cast<int>(rng() % 4) : 0;
  for (int i = 0; i < n && budget > 0; ++i) {
    --budget;
    kids.push_back(randomTree(rng, budget));
  }
  return platform::Tree<int>::Node(label, std::move(kids));
}

TEST(Laws, TreesProductsCompositions) {
  row<platform::TreeK>("Tree", 25, [](std::mt19937_64& rng) {
    int budget = static_cast<int>(rng() % 14);
    return randomTree(rng, budget);
  });
  using PLM = platform::ProductK<platform::ListK, platform::MaybeK>;
  row<PLM>("Product list Maybe", 20, [](std::mt19937_64& rng) {
    return platform::functor::Product<platform::ListK, platform::MaybeK, int>{elementsOf(rng, 5), maybeOf(rng)};
  });
  using PMI = platform::ProductK<platform::MaybeK, platform::IdentityK>;
  row<PMI>("Product Maybe Identity", 10, [](std::mt19937_64& rng) {
    return platform::functor::Product<platform::MaybeK, platform::IdentityK, int>{maybeOf(rng), {element(rng)}};
  });
  using CLM = platform::ComposeK<platform::ListK, platform::MaybeK>;
  row<CLM>("Compose list Maybe", 20, [](std::mt19937_64& rng) {
    std::vector<std::optional<int>> outer(rng() % 5);
    for (auto& m : outer) m = maybeOf(rng);
    return platform::Compose<platform::ListK, platform::MaybeK, int>{outer};
  });
}

}  // namespace foundry::laws_formers_test
