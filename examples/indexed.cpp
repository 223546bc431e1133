// Indexed traversal in the small: number the lines of a text, fold a map with its keys, traverse a
// tree with the paths of its nodes, and map a vector whose elements are computed only when read.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/data/map.hpp>
#include <platform/data/tree.hpp>
#include <platform/data/vector.hpp>

#include "Data/Foldable/WithIndex.hpp"
#include "Data/Functor/WithIndex.hpp"
#include "Data/Functor/WithIndex/Instances.hpp"
#include "Data/Traversable/WithIndex.hpp"

namespace foundry {
namespace fw = data_foldable_withindex;
namespace tw = data_traversable_withindex;
using platform::Int;
using platform::String;
using platform::utf8;
}  // namespace foundry

int main() {
  using namespace foundry;
  // Lines numbered from 1: imap passes each line's position.
  std::vector<String> lines{U"one fish", U"two fish", U"red fish", U"blue fish"};
  auto numbered = data_functor_withindex::imap(
      [](Int i, const String& s) { return platform::show(i + 1) + U": " + s; }, lines);
  for (const String& l : numbered) std::printf("%s\n", utf8(l).c_str());
  // The first line with a given word, and its position.
  if (auto hit = fw::ifind([](Int, const String& s) { return s.starts_with(U"red"); }, lines))
    std::printf("first 'red' on line %lld\n", static_cast<long long>(hit->first + 1));

  // A stock map folded with its keys, in key order: the total value and a report.
  auto stock = platform::Map<String, std::pair<Int, Int>>::fromList(
      {{U"pears", {3, 40}}, {U"apples", {10, 25}}, {U"figs", {0, 90}}});
  Int total = withindex::ifoldlPrime(
      [](const String&, Int acc, const std::pair<Int, Int>& qp) { return acc + qp.first * qp.second; }, Int{0}, stock);
  String report = withindex::ifoldMap(
      [](const String& name, const std::pair<Int, Int>& qp) {
        return qp.first == 0 ? U"  " + name + U": sold out\n" : String();
      },
      stock);
  std::printf("stock value %lld\n%s", static_cast<long long>(total), utf8(report).c_str());
  // Prices with a key-dependent discount, computed only for the fruit asked about.
  auto sale = data_functor_withindex::imap(
      [](const String& name, const std::pair<Int, Int>& qp) { return name.size() > 4 ? qp.second * 9 / 10 : qp.second; },
      stock);
  std::printf("apples now %lld\n", static_cast<long long>(*sale.lookup(U"apples")));

  // A tree traversed with the path of each node: an effect (here a log) per node, depth first.
  using T = platform::Tree<String>;
  T menu = T::Node(U"menu", {T::Node(U"file", {T::Node(U"open"), T::Node(U"save")}), T::Node(U"help")});
  auto [log, labelled] = tw::ifor(menu, [](const std::vector<Int>& path, const String& label) {
    String key;
    for (Int p : path) key += platform::show(p + 1) + U".";
    return std::pair<String, String>(key + U" " + label + U"\n", key + U" " + label);
  });
  std::printf("%s", utf8(log).c_str());
  std::printf("the second item under 'file': %s\n", utf8(labelled.subForest()[0].subForest()[1].rootLabel()).c_str());

  // A boxed vector mapped with positions: the new elements are computed when first read.
  int computed = 0;
  auto squares = platform::Vector<Int>::fromList({1, 2, 3, 4, 5});
  auto weighted = withindex::imap([&computed](Int i, Int x) {
    ++computed;
    return i * x * x;
  }, squares);
  Int third = weighted[3];
  std::printf("element 3 is %lld; %d of %lld elements computed\n", static_cast<long long>(third), computed,
              static_cast<long long>(weighted.size()));
  return 0;
}
