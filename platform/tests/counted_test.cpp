#include <platform/core/lazy.hpp>
#include <platform/memory/counted.hpp>
#include <platform/memory/shared_function.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "stack_depth.hpp"

namespace foundry::counted_test {

namespace {

using platform::Counted;
using platform::Ref;

std::atomic<int> alive{0};

struct Cell : Counted {
  Cell(int v, Ref<Cell> n) : value(v), next(std::move(n)) { ++alive; }
  ~Cell() override { --alive; }
  int value;
  Ref<Cell> next;
};

struct Tagged : Cell {
  using Cell::Cell;
  int extra = 7;
};

// A node that is one of two bases, so converting a handle must adjust the pointer.
struct Other {
  virtual ~Other() = default;
  long pad = 0;
};
struct Mixed : Other, Cell {
  using Cell::Cell;
};

TEST(Ref, AdoptShareAndRelease) {
  {
    Ref<Cell> a = platform::makeCounted<Cell>(1, nullptr);
    EXPECT_TRUE(a.owning());
    EXPECT_TRUE(a->unique());
    Ref<Cell> b = a;
    EXPECT_FALSE(a->unique());
    EXPECT_EQ(b->value, 1);
    EXPECT_EQ(a, b);
    Ref<Cell> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(Ref, EmptyAndNull) {
  Ref<Cell> e;
  Ref<Cell> n = nullptr;
  EXPECT_FALSE(e);
  EXPECT_FALSE(n);
  EXPECT_EQ(e.get(), nullptr);
  EXPECT_FALSE(Ref<Cell>::unowned(nullptr));
  EXPECT_FALSE(Ref<Cell>::share(nullptr));
}

TEST(Ref, UnownedNeverCounts) {
  Ref<Cell> owner = platform::makeCounted<Cell>(2, nullptr);
  {
    Ref<Cell> u = Ref<Cell>::unowned(owner.get());
    Ref<Cell> v = u;
    EXPECT_FALSE(v.owning());
    EXPECT_TRUE(owner->unique());
    EXPECT_EQ(v->value, 2);
  }
  EXPECT_EQ(alive, 1);
}

TEST(Ref, ConvertsToABaseAdjustingThePointer) {
  {
    Ref<Mixed> m = platform::makeCounted<Mixed>(3, nullptr);
    Ref<Cell> c = m;
    EXPECT_EQ(c.get(), static_cast<const Cell*>(m.get()));
    EXPECT_EQ(c->value, 3);
    Ref<Cell> moved = std::move(m);
    EXPECT_FALSE(m);
    EXPECT_EQ(moved.get(), c.get());
    const Mixed* raw = static_cast<const Mixed*>(moved.get());
    Ref<Cell> fromUnowned = Ref<Mixed>::unowned(raw);
    EXPECT_FALSE(fromUnowned.owning());
    EXPECT_EQ(fromUnowned.get(), moved.get());
    c.reset();
    EXPECT_TRUE(moved->unique());
  }
  EXPECT_EQ(alive, 0);
}

TEST(Ref, LeakGivesUpTheReference) {
  Ref<Tagged> t = platform::makeCounted<Tagged>(4, nullptr);
  const Tagged* raw = t.leak();
  EXPECT_FALSE(t);
  EXPECT_EQ(alive, 1);
  Ref<Tagged> back = Ref<Tagged>::adopt(raw);
  EXPECT_EQ(back->extra, 7);
}

// Dropping the head of a million-link chain destroys it link by link, not by nested calls.
TEST(Ref, ReleasesALongChainInConstantStack) {
  platform::testing::onSmallStack([] {
    Ref<Cell> head;
    for (int i = 0; i < 1'000'000; ++i) head = platform::makeCounted<Cell>(i, std::move(head));
    EXPECT_EQ(alive, 1'000'000);
    head.reset();
    EXPECT_EQ(alive, 0);
  });
}

// Many threads share and drop handles to the same nodes; each node dies exactly once.
TEST(Ref, CountsAcrossThreads) {
  std::vector<Ref<Cell>> nodes;
  for (int i = 0; i < 64; ++i) nodes.push_back(platform::makeCounted<Cell>(i, nullptr));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&nodes] {
      for (int round = 0; round < 2000; ++round) {
        std::vector<Ref<Cell>> mine(nodes.begin(), nodes.end());
        mine.clear();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(alive, 64);
  nodes.clear();
  EXPECT_EQ(alive, 0);
}

// Nodes made on one thread and freed on another return their blocks to the freeing thread's
// pool, which keeps at most its cap and hands the rest back to the system.
TEST(Pool, FreesAcrossThreadsUpToTheCap) {
  constexpr std::size_t n = platform::detail::kPoolCap + 1000;
  std::vector<Ref<Cell>> made;
  std::thread maker([&] {
    for (std::size_t i = 0; i < n; ++i) made.push_back(platform::makeCounted<Cell>(1, nullptr));
  });
  maker.join();
  std::thread freer([&] {
    made.clear();
    constexpr std::size_t cls = (sizeof(platform::Pooled<Cell>) + 15) / 16 - 1;
    EXPECT_EQ(platform::detail::poolLists.room[cls], 0U);  // the list is full
  });
  freer.join();
  EXPECT_EQ(alive, 0);
}

// A node whose destructor drops its children itself and records how deeply destructions nest
// on this thread.
struct Nest : Counted {
  explicit Nest(std::vector<Ref<Nest>> c) : children(std::move(c)) { ++alive; }
  ~Nest() override {
    ++depth;
    if (depth > maxDepth) maxDepth = depth;
    order.push_back(this);
    children.clear();  // each child dies in the queue, after this destructor has returned
    --depth;
    --alive;
  }
  mutable std::vector<Ref<Nest>> children;
  static inline thread_local int depth = 0;
  static inline thread_local int maxDepth = 0;
  static inline thread_local std::vector<const Nest*> order;
};

// A node dying while another dies on the same thread waits in the queue: destructions never
// nest, every node of a tree dies once, and a node's children die after it.
TEST(CountedQueue, DrainsNodesDroppedDuringADestruction) {
  Nest::maxDepth = 0;
  Nest::order.clear();
  // A binary tree of depth 12, each node remembered with its children.
  std::vector<std::pair<const Nest*, std::vector<const Nest*>>> edges;
  auto build = [&](auto& self, int levels) -> Ref<Nest> {
    std::vector<Ref<Nest>> kids;
    if (levels > 0) kids = {self(self, levels - 1), self(self, levels - 1)};
    std::vector<const Nest*> kidPtrs;
    for (const auto& k : kids) kidPtrs.push_back(k.get());
    Ref<Nest> n = platform::makeCounted<Nest>(std::move(kids));
    edges.emplace_back(n.get(), std::move(kidPtrs));
    return n;
  };
  Ref<Nest> root = build(build, 12);
  EXPECT_EQ(alive, (1 << 13) - 1);
  root.reset();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(Nest::maxDepth, 1);
  ASSERT_EQ(Nest::order.size(), edges.size());
  auto at = [&](const Nest* n) {
    return std::find(Nest::order.begin(), Nest::order.end(), n) - Nest::order.begin();
  };
  for (const auto& [n, kids] : edges) {
    for (const Nest* k : kids) EXPECT_LT(at(n), at(k));
  }
}

// Shared functions that capture one another form a chain; dropping its head releases it link by
// link on the small stack.
TEST(SharedFunction, ReleasesAMillionLinkChainInConstantStack) {
  platform::testing::onSmallStack([] {
    auto counter = std::make_shared<int>(0);
    platform::SharedFunction<int()> f = [counter] { return 0; };
    for (int i = 0; i < 1'000'000; ++i) f = [g = f] { return g() + 1; };
    EXPECT_EQ(counter.use_count(), 2);
    platform::SharedFunction<int()> copy = f;
    f = nullptr;
    EXPECT_FALSE(f);
    EXPECT_EQ(counter.use_count(), 2);
    copy = nullptr;
    EXPECT_EQ(counter.use_count(), 1);
  });
}

TEST(SharedFunction, CopiesShareTheCallable) {
  auto calls = std::make_shared<int>(0);
  platform::SharedFunction<int(int)> f = [calls](int x) { return x + ++*calls; };
  platform::SharedFunction<int(int)> g = f;
  EXPECT_EQ(f(10), 11);
  EXPECT_EQ(g(10), 12);
  EXPECT_EQ(calls.use_count(), 2);
}

// Many threads force one deferred value at the same moment: the computation runs once, every
// thread sees its value (or its failure), and the thunk's captures are dropped after it.
TEST(Lazy, ForcedFromManyThreadsAtOnce) {
  constexpr int kThreads = 16;
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    std::atomic<int> runs{0};
    auto captured = std::make_shared<int>(7);
    platform::Lazy<std::string> value([&runs, fails, captured]() -> std::string {
      ++runs;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (fails) throw std::runtime_error("no value");
      return "value " + std::to_string(*captured);
    });
    std::latch start(kThreads);
    std::vector<std::string> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        try {
          seen[t] = value.force();
        } catch (const std::runtime_error& e) {
          seen[t] = e.what();
        }
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(value.isEvaluated());
    for (const auto& v : seen) EXPECT_EQ(v, fails ? "no value" : "value 7");
    EXPECT_EQ(captured.use_count(), 1);
  }
}

}  // namespace

}  // namespace foundry::counted_test
