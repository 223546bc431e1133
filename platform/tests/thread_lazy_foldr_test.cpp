// The lazy right fold's rests forced on other threads than the one that made them: a list of
// values on demand whose rests are forced in turn on fresh threads, and by several threads at
// once, both as one step each and through the fold's loop (a step forcing its rest past the
// shallow depth).
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>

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
  // each force from another thread runs the fold's loop there.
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

}  // namespace foundry::thread_lazy_foldr_test
