// The lazy right folds: the containers' folds whose step takes the rest deferred, over 10^6
// elements on a program's stack and on the small one, with steps that force their rest and steps
// that stop early (f called at no position past the stop, and at most twice where it goes on),
// and the fold's own loop over endless walks, failures and asynchronous exceptions (rests
// forced on other threads: thread_lazy_foldr_test.cpp).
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

TEST(LazyFoldr, ContainersFoldTenToTheSixOnAProgramsStack) {
  for (const Row& row : rows())
    platform::testing::onStackOf(platform::testing::mainStack, [&] { checkRow(row, kLong); });
}

TEST(LazyFoldr, ContainersFoldTenToTheSixOnASmallStack) {
  for (const Row& row : rows()) platform::testing::onSmallStack([&] { checkRow(row, kLong); });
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

// A failure passes through each kept step as an exception (some microseconds each), so the
// deep case is 10^5 long: far past what nested steps could take on the small stack.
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
  // Past the shallow forces a step's asynchronous exception leaves the fold without waiting in
  // a deferred value: no element before it is asked again.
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

// The stand-in of a result without a default value raises when forced (an exception per kept
// step), so that case is 10^5 long.
TEST(LazyFoldr, FoldsEndedByTheirStepsNeedNoEndValue) {
  platform::testing::onSmallStack([] {
    for (Int n : {Int{1}, Int{50}, kLong / 10}) {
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

}  // namespace foundry::lazy_foldr_test
