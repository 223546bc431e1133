// Alignment in the small: two price lists aligned by item, showing what only one list has and
// the change where both do; two sequences zipped; the shorter of two lists padded.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/core/these.hpp>
#include <platform/data/map.hpp>
#include <platform/data/seq.hpp>

#include "Data/Pairmesh.hpp"
#include "Data/Pairmesh/Indexed.hpp"

namespace foundry {
using platform::Int;
using platform::String;
using platform::utf8;
using Prices = platform::Map<String, Int>;
}  // namespace foundry

int main() {
  using namespace foundry;
  // Last month's and this month's prices, in cents, keyed by item.
  Prices before = Prices::fromList({{U"apples", 120}, {U"bread", 250}, {U"milk", 99}, {U"tea", 400}});
  Prices now = Prices::fromList({{U"apples", 135}, {U"bread", 250}, {U"coffee", 700}, {U"tea", 380}});

  // One entry per item of either list, in item order, the line computed when it is read.
  auto report = data_pairmesh_indexed::ialignWith(
      [](const String& item, const platform::These<Int, Int>& t) {
        return t.these([&](Int was) { return item + U": dropped (was " + platform::show(was) + U")"; },
                       [&](Int is) { return item + U": new at " + platform::show(is); },
                       [&](Int was, Int is) {
                         return item + U": " + platform::show(was) + U" -> " + platform::show(is) +
                                (is == was ? U" (same)" : U"");
                       });
      },
      before, now);
  for (auto it = report.begin(); it != report.end(); ++it) std::printf("%s\n", utf8((*it).second).c_str());

  // The items both lists hold, with the change in price.
  auto changes = data_pairmesh::zipWith([](Int was, Int is) { return is - was; }, before, now);
  std::printf("changes where both list the item: %s\n", utf8(platform::show(changes)).c_str());

  // Two sequences zipped position by position: the longer one's rest is dropped.
  auto weeks = platform::Seq<String>::fromList({U"w1", U"w2", U"w3"});
  auto sales = platform::Seq<Int>::fromList({17, 23});
  auto zipped = data_pairmesh::zip(weeks, sales);
  std::printf("zipped: %s\n", utf8(platform::show(zipped.toList())).c_str());

  // The shorter list padded: every position of either, a missing value shown as "-".
  std::vector<String> names{U"ann", U"bo", U"cy"};
  std::vector<Int> scores{9, 7};
  for (const auto& [name, score] : data_pairmesh::padZip(names, scores))
    std::printf("%s %s\n", name ? utf8(*name).c_str() : "-", score ? std::to_string(*score).c_str() : "-");
  return 0;
}
