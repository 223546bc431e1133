// The law table's rows for integer and ordered maps (the key, ascending), trees (the path from
// the root, a node before its children) and arrays (the index, in the order of `range`).
#include <gtest/gtest.h>

#include <map>

#include <platform/data/array.hpp>
#include <platform/data/intmap.hpp>
#include <platform/data/map.hpp>
#include <platform/data/tree.hpp>

#include "laws.hpp"

namespace foundry::containers_laws_test {

using laws::Pairs;
using laws::row;
using platform::Int;
using platform::show;

// A random tree of at most `budget` more nodes below the root, and its (path, label) list.
platform::Tree<int> randomTree(std::mt19937_64& rng, int& budget, std::vector<Int>& path, Pairs& out) {
  int label = laws::element(rng);
  out.emplace_back(show(path), label);
  std::vector<platform::Tree<int>> kids;
  int n = budget > 0 ? static_cast<int>(rng() % 4) : 0;
  for (int i = 0; i < n && budget > 0; ++i) {
    --budget;
    path.push_back(i);
    kids.push_back(randomTree(rng, budget, path, out));
    path.pop_back();
  }
  return platform::Tree<int>::Node(label, std::move(kids));
}

TEST(Laws, MapsTreesAndArrays) {
  row("IntMap", 30, [](std::mt19937_64& rng) {
    std::map<Int, int> model;
    int n = static_cast<int>(rng() % 20);
    for (int k = 0; k < n; ++k) model[static_cast<Int>(rng() % 41) - 20] = laws::element(rng);
    Pairs expected;
    for (auto [k, v] : model) expected.emplace_back(show(k), v);
    return std::pair(platform::IntMap<int>::fromList({model.begin(), model.end()}), expected);
  });
  row("Map", 30, [](std::mt19937_64& rng) {
    std::map<platform::String, int> model;
    int n = static_cast<int>(rng() % 20);
    for (int k = 0; k < n; ++k) model[show(static_cast<Int>(rng() % 50))] = laws::element(rng);
    Pairs expected;
    for (const auto& [k, v] : model) expected.emplace_back(show(k), v);
    return std::pair(platform::Map<platform::String, int>::fromList(model), expected);
  });
  row("Tree", 30, [](std::mt19937_64& rng) {
    int budget = static_cast<int>(rng() % 25);
    std::vector<Int> path;
    Pairs expected;
    auto t = randomTree(rng, budget, path, expected);
    return std::pair(t, expected);
  });
  row("Array", 20, [](std::mt19937_64& rng) {
    using I = std::pair<Int, Int>;
    Int rows = static_cast<Int>(rng() % 4), cols = static_cast<Int>(rng() % 4);
    std::pair<I, I> b{{1, -1}, {rows, cols - 2}};
    std::vector<std::pair<Int, int>> slots;
    Pairs expected;
    Int k = 0;
    for (const I& i : platform::range(b)) {
      int x = laws::element(rng);
      slots.emplace_back(k++, x);
      expected.emplace_back(show(i), x);
    }
    return std::pair(platform::Array<I, int>::unsafeArray(b, slots), expected);
  });
}

}  // namespace foundry::containers_laws_test
