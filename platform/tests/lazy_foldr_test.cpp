// The lazy right folds: the containers' folds whose step takes the rest deferred, over 10^6
// elements on every kind of stack (a program's, small threads', a task's), with steps that force
// their rest and read what they hold after it, and steps that stop early (f called once at every
// position up to the stop and at none past it); the fold itself over endless walks, failures,
// asynchronous exceptions, steps that read their captures and items after forcing, true rests
// only, and folds nested in steps (rests forced on other threads: thread_lazy_foldr_test.cpp).
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>
#include <platform/data/hashmap.hpp>
#include <platform/data/intmap.hpp>
#include <platform/data/map.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/vector.hpp>
#include <platform/system/thread.hpp>

#include "every_stack.hpp"
#include "lazy_fold_check.hpp"
#include "stack_depth.hpp"

namespace foundry::lazy_foldr_test {

using platform::Int;
using L = platform::Lazy<Int>;

constexpr auto kLong = static_cast<Int>(platform::testing::deepNesting);

// A step seeing the element x (0 to n - 1, each once) and its rest, and a container's lazy right
// fold with a step.
using Step = platform::testing::LazyStep;
using Fold = platform::testing::LazyFold;
using platform::testing::ascending;

// A container of the elements 0 to n - 1, made once: its lazy right fold, and the elements in
// the container's order.
struct Made {
  Fold fold;
  std::vector<Int> order;
};
struct Row {
  const char* name;
  std::function<Made(Int n)> make;
};

std::vector<std::pair<Int, Int>> pairs(Int n) {
  std::vector<std::pair<Int, Int>> kv;
  kv.reserve(static_cast<std::size_t>(n));
  for (Int i = 0; i < n; ++i) kv.emplace_back(i, i);
  return kv;
}

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"Seq foldrWithIndex",
       [](Int n) {
         auto s = platform::Seq<Int>::fromList(ascending(n));
         return Made{[s](const Step& f) {
                       return platform::foldrWithIndex(
                           [&f](Int i, const Int& x, const L& r) {
                             EXPECT_EQ(i, x);
                             return f(x, r);
                           },
                           Int{0}, s);
                     },
                     ascending(n)};
       }},
      {"Vector ifoldr",
       [](Int n) {
         auto v = platform::Vector<Int>::generate(n, [](Int i) { return i; });
         return Made{[v](const Step& f) {
                       return v.ifoldr(
                           [&f](Int i, const Int& x, const L& r) {
                             EXPECT_EQ(i, x);
                             return f(x, r);
                           },
                           Int{0});
                     },
                     ascending(n)};
       }},
      {"Map foldrWithKey",
       [](Int n) {
         auto m = platform::Map<Int, Int>::fromDistinctAscList(pairs(n));
         return Made{[m](const Step& f) {
                       return platform::foldrWithKey(
                           [&f](const Int&, const Int& x, const L& r) { return f(x, r); }, Int{0},
                           m);
                     },
                     ascending(n)};
       }},
      {"IntMap foldrWithKey",
       [](Int n) {
         auto m = platform::IntMap<Int>::fromDistinctAscList(pairs(n));
         return Made{[m](const Step& f) {
                       return platform::foldrWithKey(
                           [&f](Int, const Int& x, const L& r) { return f(x, r); }, Int{0}, m);
                     },
                     ascending(n)};
       }},
      {"HashMap foldrWithKey",
       [](Int n) {
         auto m = platform::HashMap<Int, Int>::fromList(pairs(n));
         std::vector<Int> keys;
         for (const auto& kv : m.toList()) keys.push_back(kv.first);
         return Made{[m](const Step& f) {
                       return platform::foldrWithKey(
                           [&f](const Int&, const Int& x, const L& r) { return f(x, r); }, Int{0},
                           m);
                     },
                     keys};
       }},
  };
  return table;
}

// The row's fold of n elements with a step forcing its rest, and with steps stopping at the
// last position (the deep case) and at the tenth (the shallow case), each call counted per
// element.
void checkRow(const Row& row, Int n) {
  SCOPED_TRACE(row.name);
  Made made = row.make(n);
  platform::testing::checkLazyFold(made.fold, n, made.order);
}

TEST(LazyFoldr, ContainersFoldTenToTheSix) {
  for (const Row& row : rows()) checkRow(row, kLong);
}

// The row's fold of n elements on every kind of stack, with a step that forces its rest first and
// then reads what it captured and its element.
TEST(LazyFoldr, ContainersFoldTenToTheSixOnEveryStack) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    Made made = row.make(kLong);
    platform::testing::onEveryStack([&] {
      const std::vector<Int> weights = {3, 5};
      Int got = made.fold([weights](Int x, const L& r) {
        const Int after = r.force();
        return after + weights[1] * x + weights[0];
      });
      EXPECT_EQ(got, 5 * (kLong * (kLong - 1) / 2) + 3 * kLong);
    });
  }
}

TEST(LazyFoldr, ShortFoldsGiveTheirValues) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.make(0).fold([](Int, const L&) -> Int { throw std::logic_error("no element"); }),
              0);
    for (Int n : {1, 2, 40, 100}) {
      // The elements in the container's order, read back through the fold's nesting.
      Made made = row.make(n);
      const std::vector<Int>& order = made.order;
      Int expect = 0;
      for (Int k = n; k-- > 0;)
        expect = (expect * 31 + order[static_cast<std::size_t>(k)]) % 1000000007;
      Int code = made.fold([](Int x, const L& r) { return (r.force() * 31 + x) % 1000000007; });
      EXPECT_EQ(code, expect) << n;
    }
  }
}

// A walk over 0, 1, 2, ... that never ends, counting what it reads.
struct Naturals {
  std::shared_ptr<Int> read;
  std::optional<Int> next() { return (*read)++; }
};

TEST(LazyFoldr, EndlessWalksEndWhereTheStepStops) {
  platform::testing::onSmallStack([] {
    for (Int stop : {Int{5}, Int{200}, kLong}) {
      auto read = std::make_shared<Int>(0);
      std::vector<int> calls(static_cast<std::size_t>(stop) + 1);
      Int got = platform::lazyFoldr(
          Naturals{read},
          [&](const Int& x, const L& r) -> Int {
            ++calls.at(static_cast<std::size_t>(x));
            return x == stop ? 0 : 1 + r.force();
          },
          Int{0});
      EXPECT_EQ(got, stop);
      EXPECT_EQ(*read, stop + 1);
      EXPECT_EQ(calls[static_cast<std::size_t>(stop)], 1);
    }
  });
}

struct WalkFailure : std::runtime_error {
  WalkFailure() : std::runtime_error("walk failed") {}
};
// 0 to n - 1, then a failure.
struct FailingAt {
  Int n;
  Int i = 0;
  std::optional<Int> next() {
    if (i == n) throw WalkFailure();
    return i++;
  }
};

// A failure passes through each nested step as an exception (some microseconds each), so the
// deep case is 10^5 long: far past what the small stack holds without growing.
TEST(LazyFoldr, FailuresOfTheWalkAndTheStepWaitInTheRest) {
  platform::testing::onSmallStack([] {
    for (Int n : {Int{3}, Int{100}, kLong / 10}) {
      SCOPED_TRACE(n);
      auto sum = [](const Int& x, const L& r) { return x + r.force(); };
      EXPECT_THROW((void)platform::lazyFoldr(FailingAt{n}, sum, Int{0}), WalkFailure);
      // Stopping before the failure never meets it.
      EXPECT_EQ(
          platform::lazyFoldr(
              FailingAt{n},
              [n](const Int& x, const L& r) { return x + 1 == n ? x : x + r.force(); }, Int{0}),
          n * (n - 1) / 2);
      // A step failing at an element: the rest forced there raises its failure, on every force.
      std::vector<L> rests;
      auto failsAtLast = [&rests, n](const Int& x, const L& r) -> Int {
        if (x + 1 == n) throw std::out_of_range("step failed");
        if (x == 0) rests.push_back(r);
        return x + r.force();
      };
      EXPECT_THROW((void)platform::lazyFoldr(FailingAt{n}, failsAtLast, Int{0}), std::out_of_range);
      ASSERT_EQ(rests.size(), 1u);
      EXPECT_THROW((void)rests[0].force(), std::out_of_range);
    }
  });
}

TEST(LazyFoldr, AsynchronousExceptionsPassOnAtOnce) {
  // A step's asynchronous exception leaves the fold through the steps that forced it: no element
  // before it is asked again.
  platform::testing::onSmallStack([] {
    constexpr Int n = 1000;
    std::vector<int> calls(n);
    auto step = [&calls](const Int& x, const L& r) -> Int {
      ++calls[static_cast<std::size_t>(x)];
      if (x == n - 1) throw platform::threadKilled();
      return x + r.force();
    };
    EXPECT_THROW((void)platform::lazyFoldr(FailingAt{n}, step, Int{0}), platform::AsyncException);
    for (Int x = 0; x < n; ++x) ASSERT_EQ(calls[static_cast<std::size_t>(x)], 1) << x;
  });
}

// A fold whose last element has a step of its own: the walk gives the index and the step stops
// at the last one; no end value, and a result without a default value.
struct NoDefault {
  explicit NoDefault(Int v) : value(v) {}
  Int value;
};
struct Indices {
  Int n;
  Int i = 0;
  std::optional<Int> next() { return i < n ? std::optional<Int>(i++) : std::nullopt; }
};

TEST(LazyFoldr, FoldsEndedByTheirStepsNeedNoEndValue) {
  platform::testing::onSmallStack([] {
    for (Int n : {Int{1}, Int{50}, kLong}) {
      auto step = [n](const Int& i, const platform::Lazy<NoDefault>& r) {
        return i + 1 == n ? NoDefault(i) : NoDefault(r.force().value + i);
      };
      EXPECT_EQ(platform::lazyFoldrToEnd<NoDefault>(Indices{n}, step).value,
                n - 1 + (n - 1) * (n - 2) / 2)
          << n;
      auto plain = [n](const Int& i, const L& r) { return i + 1 == n ? i : r.force() + i; };
      EXPECT_EQ(platform::lazyFoldrToEnd<Int>(Indices{n}, plain), n - 1 + (n - 1) * (n - 2) / 2)
          << n;
    }
  });
}

// A step that reads what it captured and the element it was given after forcing its rest: the
// fold's state (the step, its captures, the walk) lives while any step runs, at any depth.
TEST(LazyFoldr, StepsReadTheirCapturesAfterForcing) {
  for (Int n : {Int{1}, Int{100}, kLong}) {
    SCOPED_TRACE(n);
    std::vector<long> v(static_cast<std::size_t>(n));
    for (Int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i + 1;
    auto sum = [v](std::size_t i, const platform::Lazy<long>& r) {
      const long& x = v[i];
      long after = r.force();
      return x + after;
    };
    EXPECT_EQ(platform::lazyFoldr(platform::IndexWalk{v.size()}, sum, 0L), n * (n + 1) / 2);
    // The same through a container's fold, its element read after the force.
    auto s = platform::Seq<Int>::fromList(ascending(n));
    Int got = platform::foldrWithIndex(
        [v](Int i, const Int& x, const L& r) {
          Int after = r.force();
          return after + x + v[static_cast<std::size_t>(i)];
        },
        Int{0}, s);
    EXPECT_EQ(got, n * (n - 1) / 2 + n * (n + 1) / 2);
  }
}

// The fold's value is f(x1, f(x2, ... f(xn, z))): a step is never handed a rest the true fold
// does not give it. Steps whose true rest is never 0 (or never null) divide by it (follow it).
TEST(LazyFoldr, StepsAreGivenTheTrueRestOnly) {
  for (Int n : {Int{20}, Int{100}, kLong}) {
    SCOPED_TRACE(n);
    auto s = platform::Seq<Int>::fromList(ascending(n));
    auto divides = [n](Int i, const Int& x, const platform::Lazy<long>& r) -> long {
      if (i == n - 1) return x;
      long w = r.force();
      return w + 1000000 / w;
    };
    long expect = n - 1;
    for (Int i = n - 1; i-- > 0;) expect = expect + 1000000 / expect;
    EXPECT_EQ(platform::foldrWithIndex(divides, 0L, s), expect);

    struct Node {
      Int index;
    };
    std::vector<Node> nodes(static_cast<std::size_t>(n));
    for (Int i = 0; i < n; ++i) nodes[static_cast<std::size_t>(i)].index = i;
    auto follows = [&nodes, n](std::size_t i, const platform::Lazy<const Node*>& r) {
      if (static_cast<Int>(i) == n - 1) return &nodes[i];
      const Node* next = r.force();
      return next->index == static_cast<Int>(i) + 1 ? &nodes[i] : nullptr;
    };
    const Node* first = platform::lazyFoldr(platform::IndexWalk{nodes.size()}, follows,
                                            static_cast<const Node*>(nullptr));
    EXPECT_EQ(first, &nodes[0]);
  }
}

// A tree folded by one lazy fold per node, each node's fold running the folds of its children
// inside the rest of its own first item: the steps called are two a node (its own item, and its
// place among its parent's children), at every depth.
struct Chain {
  std::vector<Chain> kids;
};
Chain chainOf(Int depth) {
  Chain root;
  Chain* at = &root;
  for (Int d = 1; d < depth; ++d) {
    at->kids.emplace_back();
    at = &at->kids.back();
  }
  return root;
}
Int nodesOf(const Chain& c, Int& calls) {
  // Item 0 is the node itself, items 1 to k its children.
  return platform::lazyFoldr(
      platform::IndexWalk{c.kids.size() + 1},
      [&c, &calls](std::size_t i, const L& r) -> Int {
        ++calls;
        if (i == 0) return 1 + r.force();
        Int below = nodesOf(c.kids[i - 1], calls);
        return below + r.force();
      },
      Int{0});
}
void destroyChain(Chain& c) {
  // Iteratively, so that a deep chain's destructor does not nest.
  std::vector<Chain> pending;
  pending.swap(c.kids);
  while (!pending.empty()) {
    Chain last = std::move(pending.back());
    pending.pop_back();
    for (Chain& k : last.kids) pending.push_back(std::move(k));
  }
}

TEST(LazyFoldr, FoldsNestedInStepsAreLinear) {
  for (Int depth : {Int{36}, Int{40}, Int{44}, Int{48}, Int{1000}}) {
    SCOPED_TRACE(depth);
    Chain c = chainOf(depth);
    Int calls = 0;
    EXPECT_EQ(nodesOf(c, calls), depth);
    EXPECT_EQ(calls, 2 * depth - 1);
    destroyChain(c);
  }
}

// An asynchronous exception that ends the steps leaves their rests unevaluated, to be computed
// again: run again, each steps at the same item with the same rest (the walk has moved past
// them), so the value is the fold's.
TEST(LazyFoldr, InterruptedRestsRunAgainAtTheirItem) {
  for (Int n : {Int{10}, Int{1000}, kLong / 10}) {
    SCOPED_TRACE(n);
    const Int at = n / 2;
    std::vector<int> calls(static_cast<std::size_t>(n));
    std::optional<L> second;
    bool interrupted = false;
    auto step = [&](std::size_t i, const L& r) -> Int {
      ++calls[i];
      if (i == 0) second.emplace(r);
      if (static_cast<Int>(i) == at && !interrupted) {
        interrupted = true;
        throw platform::threadKilled();
      }
      return static_cast<Int>(i) + r.force();
    };
    EXPECT_THROW(
        (void)platform::lazyFoldr(platform::IndexWalk{static_cast<std::size_t>(n)}, step, Int{0}),
        platform::AsyncException);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->isEvaluated());
    EXPECT_EQ(second->force(), n * (n - 1) / 2);
    for (Int i = 0; i < n; ++i) {
      const int want = i == 0 || i > at ? 1 : 2;
      if (calls[static_cast<std::size_t>(i)] != want) {
        ADD_FAILURE() << "element " << i << " called " << calls[static_cast<std::size_t>(i)];
        break;
      }
    }
  }
}

}  // namespace foundry::lazy_foldr_test
