// The lazy right fold's rests forced on other threads than the one that made them: a list of
// values on demand whose rests are forced in turn on fresh threads, and by several threads at
// once, as one step each and nested; the fold's state freed with its last holder, wherever
// that is (the running fold's thread keeps its units without atomic operations); and a walk
// whose `next()` a time limit interrupts, read again at the same item.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>
#include <platform/system/thread.hpp>
#include <platform/system/timeout.hpp>

#include "stack_depth.hpp"

namespace foundry::thread_lazy_foldr_test {

using platform::Int;

// A walk over 0, 1, 2, ... that never ends, counting what it reads.
struct Naturals {
  std::shared_ptr<Int> read;
  std::optional<Int> next() { return (*read)++; }
};

// A value and the fold of the rest, unforced.
struct Cons {
  Int head = 0;
  std::optional<platform::Lazy<Cons>> tail;
};

// Forces c's rest on `threads` threads at once and gives the value they all saw.
Cons forcedTogether(const Cons& c, int threads) {
  std::vector<Cons> seen(static_cast<std::size_t>(threads));
  std::vector<std::thread> ts;
  for (int k = 0; k < threads; ++k)
    ts.emplace_back([&, k] { seen[static_cast<std::size_t>(k)] = c.tail->force(); });
  for (auto& t : ts) t.join();
  for (const Cons& s : seen) EXPECT_EQ(s.head, seen[0].head);
  return seen[0];
}

TEST(ThreadLazyFoldr, RestsAreForcedOnOtherThreadsOnceEach) {
  // One step a rest: a value per element, the rest handed back.
  auto read = std::make_shared<Int>(0);
  auto cons = [](const Int& x, const platform::Lazy<Cons>& r) { return Cons{x, r}; };
  Cons c = platform::lazyFoldr(Naturals{read}, cons, Cons{});
  Int sum = 0;
  for (Int k = 0; k < 300; ++k) {
    sum += c.head;
    Cons next = k % 3 == 0 ? forcedTogether(c, 4) : c.tail->force();
    c = std::move(next);
  }
  EXPECT_EQ(sum, 299 * 300 / 2);
  EXPECT_EQ(*read, 301);
}

TEST(ThreadLazyFoldr, DeepRestsAreForcedOnOtherThreads) {
  // A step that forces its rest between every 1000th element and hands the rest back there:
  // each force from another thread nests the next 1000 steps there.
  platform::testing::onSmallStack([] {
    auto read = std::make_shared<Int>(0);
    auto skip = [](const Int& x, const platform::Lazy<Cons>& r) {
      return x % 1000 == 999 ? Cons{x, r} : r.force();
    };
    Cons c = platform::lazyFoldr(Naturals{read}, skip, Cons{});
    EXPECT_EQ(c.head, 999);
    for (Int k = 1; k < 20; ++k) {
      Cons next = forcedTogether(c, 3);
      EXPECT_EQ(next.head, 1000 * k + 999);
      c = std::move(next);
    }
    EXPECT_EQ(*read, 20000);
  });
}

TEST(ThreadLazyFoldr, TheStateIsFreedWithItsLastHolder) {
  // The step holds a token: the state is alive while the token's count is above one.
  auto token = std::make_shared<int>(0);
  auto alive = [&token] { return token.use_count() > 1; };
  using LC = platform::Lazy<Cons>;
  constexpr Int n = 2000;
  struct Upto {
    Int n;
    Int i = 0;
    std::optional<Int> next() { return i < n ? std::optional<Int>(i++) : std::nullopt; }
  };
  // Nested on this thread, every 100th rest forced on another one (which nests on from there).
  Int got = platform::lazyFoldr(
      Upto{n},
      [token](const Int& x, const platform::Lazy<Int>& r) -> Int {
        if (x % 100 != 0) return x + r.force();
        Int after = 0;
        std::thread other([&] { after = r.force(); });
        other.join();
        return x + after;
      },
      Int{0});
  EXPECT_EQ(got, n * (n - 1) / 2);
  EXPECT_FALSE(alive());
  // Rests handed back: the last one held keeps the state; forced on other threads, dropped on
  // this one and on others.
  Cons c = platform::lazyFoldr(
      Upto{n}, [token](const Int& x, const LC& r) { return Cons{x, r}; }, Cons{});
  EXPECT_TRUE(alive());
  for (Int k = 0; k < n; ++k) {
    ASSERT_EQ(c.head, k);
    Cons next;
    if (k % 3 == 0) {
      std::thread other([&] { next = c.tail->force(); });
      other.join();
    } else {
      next = c.tail->force();
    }
    if (k % 5 == 0) {
      std::thread other([old = std::move(c)] { (void)old; });
      other.join();
    }
    c = std::move(next);
  }
  // Past the last element, the end value: nothing holds the state any more.
  EXPECT_FALSE(c.tail.has_value());
  EXPECT_FALSE(alive());
  // A rest handed to another thread that forces it after the fold returned, its own rests
  // nesting there.
  std::optional<LC> kept;
  Int first = platform::lazyFoldr(
      Upto{n},
      [token, &kept](const Int& x, const platform::Lazy<Int>& r) -> Int {
        if (x == 0) {
          kept.emplace([r] { return Cons{r.force(), std::nullopt}; });
          return 0;
        }
        return x + r.force();
      },
      Int{0});
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(alive());
  Int rest = 0;
  std::thread other([&] {
    rest = kept->force().head;
    kept.reset();
  });
  other.join();
  EXPECT_EQ(rest, n * (n - 1) / 2);
  EXPECT_FALSE(alive());
}

// A walk over 0 to 4 whose call for the item `at` (5: the end) waits, the first time, before it
// moves past anything (an interruptible point): a `next()` that raises leaves the walk where it
// was. It counts the calls that returned.
struct Pausing {
  Int at;
  std::shared_ptr<Int> returned = std::make_shared<Int>(0);
  bool paused = false;
  Int i = 0;
  std::optional<Int> next() {
    if (i == at && !paused) {
      paused = true;
      platform::threadDelay(10'000'000);
    }
    ++*returned;
    return i < 5 ? std::optional<Int>(i++) : std::nullopt;
  }
};

TEST(ThreadLazyFoldr, AWalkInterruptedInItsNextGivesTheSameItemAgain) {
  // x * 10 + rest * 100 over the items; item 0's step keeps its rest, the fold of 1 to 4, which
  // a time limit interrupts inside the walk. Forced again, it calls next() again where the walk
  // was: no item lost (40302010, not 403010 without the 2) nor read twice.
  for (Int at : {Int{1}, Int{2}, Int{3}, Int{4}, Int{5}}) {
    SCOPED_TRACE(at);
    Pausing walk{at};
    std::shared_ptr<Int> returned = walk.returned;
    std::optional<platform::Lazy<Int>> kept;
    auto step = [&kept](const Int& x, const platform::Lazy<Int>& r) -> Int {
      if (x == 0) kept.emplace(r);
      return x * 10 + r.force() * 100;
    };
    EXPECT_EQ(platform::timeout_(20'000, [&] { return platform::lazyFoldr(walk, step, Int{0}); }),
              std::nullopt);
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->isEvaluated());
    EXPECT_EQ(kept->force(), 40302010);
    EXPECT_EQ(*returned, 6);  // the five items and the end, each once
  }
}

}  // namespace foundry::thread_lazy_foldr_test
