// The lazy right folds and the on-demand map over inputs whose elements are made as they are
// read (an endless held list's producer, a range on demand, a range computing each element as
// it is read, an endless forest): a time limit that interrupts the making of an element leaves
// the walk at that element, so the rest forced again reads it, and the map's view looked at again
// gives it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/list.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/data/tree.hpp>
#include <platform/system/thread.hpp>
#include <platform/system/timeout.hpp>

#include "Data/Foldable1/WithIndex.hpp"
#include "WithIndex.hpp"

namespace foundry::thread_interrupted_walk_test {

using platform::Int;
using L = platform::Lazy<Int>;
using Path = std::vector<Int>;

// Makes the element x, waiting first (an interruptible point) the first time x is `at`.
struct Pause {
  Int at;
  std::shared_ptr<std::atomic<bool>> paused = std::make_shared<std::atomic<bool>>(false);
  Int operator()(Int x) const {
    if (x == at && !paused->exchange(true)) platform::threadDelay(10'000'000);
    return x;
  }
};

// The elements 0, 1, 2, ... (at least five), each made through `make` as the walk reaches it,
// folded by a step that sees the element and its rest.
using Step = std::function<Int(Int x, const L& rest)>;
struct Row {
  const char* name;
  std::function<Int(const Pause& make, const Step& f)> fold;
};

platform::LazyList<Int> made(const Pause& make, Int from) {
  return platform::LazyList<Int>::generate(
      [make, from](std::size_t i) { return make(static_cast<Int>(i) + from); });
}
template <class C>
Int byIndex(const C& c, const Step& f) {
  return withindex::ifoldr([&f](Int, const Int& x, const L& r) { return f(x, r); }, Int{0}, c);
}
template <class R>
Int byList(R&& xs, const Step& f) {
  return withindex::ifoldrListOff(
      0, [&f](Int i, const Int& x, const L& r) { return i == x ? f(x, r) : -1000; }, Int{0},
      std::forward<R>(xs));
}

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"ZipList endless",
       [](const Pause& m, const Step& f) { return byIndex(platform::ZipList<Int>{made(m, 0)}, f); }},
      {"NonEmpty endless",
       [](const Pause& m, const Step& f) {
         return byIndex(platform::NonEmpty<Int>::withRest(m(0), made(m, 1)), f);
       }},
      {"NonEmpty endless ifoldrMap1",
       [](const Pause& m, const Step& f) {
         return withindex::ifoldrMap1([](Int, const Int&) { return Int{-1000}; },
                                      [&f](Int, const Int& x, const L& r) { return f(x, r); },
                                      platform::NonEmpty<Int>::withRest(m(0), made(m, 1)));
       }},
      {"range on demand",
       [](const Pause& m, const Step& f) {
         return byList(platform::unfold<Int>([m, i = Int{0}]() mutable -> std::optional<Int> {
                         Int x = m(i);
                         ++i;
                         return x;
                       }),
                       f);
       }},
      {"range computing each element as it is read",
       [](const Pause& m, const Step& f) {
         return byList(std::views::iota(Int{0}, Int{5}) | std::views::transform(m), f);
       }},
      {"Tree, endless forest",
       [](const Pause& m, const Step& f) {
         // The root 0 and its children 1, 2, 3, ..., each a leaf.
         auto kids = platform::LazyList<platform::Tree<Int>>::generate([m](std::size_t i) {
           return platform::Tree<Int>::Node(m(static_cast<Int>(i) + 1));
         });
         return withindex::ifoldr([&f](const Path&, const Int& x, const L& r) { return f(x, r); },
                                  Int{0}, platform::Tree<Int>::lazyNode(0, kids));
       }},
  };
  return table;
}

TEST(InterruptedWalks, TheRestForcedAgainReadsTheElementThatWasBeingMade) {
  // x * 10 + rest * 100 up to the element 4, whose step ends the fold (and a later one's, were
  // the 4 lost, so that an endless walk ends anyway); the element 0's step
  // keeps its rest, the fold of 1 to 4, and a time limit interrupts the making of the element
  // `at` inside it. Forced again, that rest gives 40302010: none lost (403010 without the 2,
  // as before) and none read twice.
  for (const Row& row : rows()) {
    for (Int at : {Int{1}, Int{2}, Int{4}}) {
      SCOPED_TRACE(std::string(row.name) + ", element " + std::to_string(at));
      const Pause make{at};
      std::optional<L> kept;
      const Step step = [&kept](Int x, const L& r) -> Int {
        if (x == 0) kept.emplace(r);
        return x >= 4 ? x * 10 : x * 10 + r.force() * 100;
      };
      EXPECT_EQ(platform::timeout_(20'000, [&] { return row.fold(make, step); }), std::nullopt);
      ASSERT_TRUE(kept.has_value());
      EXPECT_EQ(kept->force(), 40302010);
    }
  }
}

TEST(InterruptedWalks, TheMapLookedAtAgainGivesTheElementThatWasBeingMade) {
  // The on-demand view of f(i, x) over an endless held list and over a range computing each
  // element as it is read: the making of element 2 interrupted, the next look gives it.
  auto pair = [](Int i, const Int& x) { return 100 * i + x; };
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "endless held list" : "range computing each element as it is read");
    const Pause make{2};
    auto check = [&](auto view) {
      std::vector<Int> seen;
      auto it = view.begin();
      for (int k = 0; k < 2; ++k, ++it) seen.push_back(*it);
      EXPECT_EQ(platform::timeout_(20'000, [&] { return *it; }), std::nullopt);
      for (int k = 2; k < 5; ++k, ++it) seen.push_back(*it);
      EXPECT_EQ(seen, (std::vector<Int>{0, 101, 202, 303, 404}));
    };
    if (kind == 0) {
      check(withindex::imapListOff(0, pair, made(make, 0)));
    } else {
      check(withindex::imapListOff(0, pair, std::views::iota(Int{0}, Int{5}) | std::views::transform(make)));
    }
  }
}

}  // namespace foundry::thread_interrupted_walk_test
