#include <platform/memory/counted.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "stack_depth.hpp"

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
    EXPECT_EQ(platform::detail::poolLists.count[cls], platform::detail::kPoolCap);
  });
  freer.join();
  EXPECT_EQ(alive, 0);
}

}  // namespace
