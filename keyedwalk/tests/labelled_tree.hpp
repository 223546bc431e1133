// A tree whose every node's path is known ahead, for the tests of the tree's lazy right fold.
#pragma once

#include <cstddef>
#include <vector>

#include <platform/data/tree.hpp>

namespace foundry::keyedwalk_testing {

using platform::Int;
using Path = std::vector<Int>;

// A tree's nodes labelled in the walk's order (a node before its children) and each one's path,
// worked out here: a chain `deep` long under the root's first child (node k of it, label k, at
// the path of k zeros), then `wide` children of the root, each with three leaves.
struct Labelled {
  Int deep = 0;
  platform::Tree<Int> tree = platform::Tree<Int>::Node(0);
  std::vector<Path> paths;  // of the root and the wide part, from label deep on
  [[nodiscard]] bool right(const Path& p, Int x) const {
    if (x == 0) return p.empty();
    if (x <= deep) return static_cast<Int>(p.size()) == x && p.front() == 0 && p.back() == 0;
    return p == paths[static_cast<std::size_t>(x - deep)];
  }
  [[nodiscard]] Int size() const { return deep + static_cast<Int>(paths.size()); }
};
inline Labelled labelled(Int deep, Int wide) {
  Labelled out;
  out.deep = deep;
  out.paths.push_back({});
  std::vector<platform::Tree<Int>> kids;
  if (deep > 0) {
    auto t = platform::Tree<Int>::Node(deep);
    for (Int k = deep - 1; k > 0; --k) t = platform::Tree<Int>::Node(k, {t});
    kids.push_back(std::move(t));
  }
  for (Int w = 0; w < wide; ++w) {
    const Int at = static_cast<Int>(kids.size());
    const Int label = out.size();
    out.paths.push_back({at});
    std::vector<platform::Tree<Int>> leaves;
    for (Int l = 0; l < 3; ++l) {
      leaves.push_back(platform::Tree<Int>::Node(out.size()));
      out.paths.push_back({at, l});
    }
    kids.push_back(platform::Tree<Int>::Node(label, std::move(leaves)));
  }
  out.tree = platform::Tree<Int>::Node(0, std::move(kids));
  return out;
}

}  // namespace foundry::keyedwalk_testing
