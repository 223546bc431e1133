// Threads and tasks growing shared versions of one Seq at once: one of them extends the shared
// elements in place, the others copy, and every thread gets its own sequence while the versions
// it started from stay as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <platform/data/seq.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "seq_history.hpp"

namespace foundry::thread_seq_test {

using platform::Seq;
using Strings = Seq<std::string>;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 40;
#else
constexpr int kRounds = 400;
#endif
constexpr int kThreads = 4;  // and as many tasks
constexpr int kGrowth = 64;
constexpr std::size_t kBase = 50, kMid = 25;

// Long enough to live on the heap, so that a torn or doubly built element shows.
std::string element(int worker, int j) {
  return "element " + std::to_string(j) + " of worker " + std::to_string(worker);
}
std::vector<std::string> baseElements(std::size_t n) {
  std::vector<std::string> xs;
  for (std::size_t i = 0; i < n; ++i) xs.push_back("shared element " + std::to_string(i));
  return xs;
}

// Runs work(w) for the workers 0 to 2 * kThreads - 1 at once, the even ones on threads and the
// odd ones on tasks, released together; returns once every one has ended.
void onThreadsAndTasks(const std::function<void(int w)>& work) {
  std::latch start(2 * kThreads);
  std::vector<platform::MVar<bool>> done;
  for (int t = 0; t < kThreads; ++t) done.push_back(platform::newEmptyMVar<bool>());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    int w = 2 * t;
    threads.emplace_back([&, w] {
      start.arrive_and_wait();
      work(w);
    });
    platform::forkIO([&, w, box = done[static_cast<std::size_t>(t)]] {
      start.arrive_and_wait();
      work(w + 1);
      platform::putMVar(box, true);
    });
  }
  for (auto& th : threads) th.join();
  for (auto& box : done) platform::takeMVar(box);
}

// Worker w grows the base (even w) or its older version (odd w) by kGrowth elements of its own,
// each snoc onto the version it made before, and snocs onto the base once more on the way.
Strings grow(int w, const Strings& base, const Strings& mid, Strings& again) {
  Strings mine = w % 2 == 0 ? base : mid;
  for (int j = 0; j < kGrowth; ++j) {
    mine = mine.snoc(element(w, j));
    if (j == kGrowth / 2) again = base.snoc(element(w, -1));
  }
  return mine;
}

TEST(ThreadSeq, ThreadsAndTasksGrowingSharedVersionsEachGetTheirOwn) {
  const std::vector<std::string> baseXs = baseElements(kBase), midXs = baseElements(kMid);
  for (int round = 0; round < kRounds; ++round) {
    // The base ends its elements' block, with room behind it; the older version does not.
    Strings built;
    Strings mid;
    for (const std::string& x : baseXs) {
      if (built.size() == kMid) mid = built;
      built = built.snoc(x);
    }
    const Strings base = built;
    built = Strings();
    std::vector<Strings> results(2 * kThreads), agains(2 * kThreads);
    onThreadsAndTasks([&](int w) { results[w] = grow(w, base, mid, agains[w]); });

    ASSERT_EQ(base.toList(), baseXs) << "round " << round;
    ASSERT_EQ(mid.toList(), midXs) << "round " << round;
    for (int w = 0; w < 2 * kThreads; ++w) {
      std::vector<std::string> expected = w % 2 == 0 ? baseXs : midXs;
      for (int j = 0; j < kGrowth; ++j) expected.push_back(element(w, j));
      ASSERT_EQ(results[w].toList(), expected) << "round " << round << ", worker " << w;
      std::vector<std::string> again = baseXs;
      again.push_back(element(w, -1));
      ASSERT_EQ(agains[w].toList(), again) << "round " << round << ", worker " << w;
    }
  }
}

// An element whose move writes its fields into the new place, then raises when it is marked so.
struct Refusing {
  Refusing(int v, bool r) : value(v), refuse(r) {}
  Refusing(const Refusing&) = default;
  Refusing(Refusing&& o) : value(o.value), refuse(o.refuse) {  // NOLINT: a move that may raise
    if (refuse) throw std::runtime_error("move refused");
  }
  int value;
  bool refuse;
};

TEST(ThreadSeq, APlaceGivenBackByARefusedMoveIsBuiltAgainByAnotherThreadAfterIt) {
  // One thread's snoc claims the base's next place and gives it back when the move raises;
  // another thread's snoc onto the base then claims the same place and builds in the same bytes.
  // The second thread learns of the first only through a relaxed flag, so the build is ordered
  // after the failed one by the claim alone.
  for (int round = 0; round < kRounds; ++round) {
    const Seq<Refusing> base = Seq<Refusing>().snoc(Refusing(1, false)).snoc(Refusing(2, false));
    std::atomic<bool> refused{false};
    Seq<Refusing> grown;
    std::thread first([&] {
      try {
        (void)base.snoc(Refusing(3, true));
        ADD_FAILURE() << "the move was not refused";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "move refused");
      }
      refused.store(true, std::memory_order_relaxed);
    });
    std::thread second([&] {
      while (!refused.load(std::memory_order_relaxed)) std::this_thread::yield();
      grown = base.snoc(Refusing(4, false));
    });
    first.join();
    second.join();
    ASSERT_EQ(base.size(), 2u);
    ASSERT_EQ(grown.size(), 3u);
    EXPECT_EQ(grown.index(2).value, 4);
    EXPECT_EQ(grown.begin(), base.begin()) << "the second snoc grows in the given-back place";
  }
}

TEST(ThreadSeq, EntriesHoldingSharedVersionsGoWithTheLastVersionThatHoldsThem) {
  // Threads and tasks grow branches from one history at once, each entry holding the base or the
  // branch's version before it, and drop them: the first to snoc onto the base grows in the
  // base's block, and its entries there go when its branch goes (on whichever thread drops it
  // last), leaving the place for the next; the others copy.
  using platform::testing::Entry;
  constexpr std::size_t n = 200;
  constexpr int branches = 8, length = 16;
  const long before = Entry::alive.load();
  {
    const Seq<Entry> base =
        platform::testing::history(Entry::Shape::direct, static_cast<int>(n), false);
    const long withBase = Entry::alive.load();
    auto work = [&](int w, Seq<Entry>& kept) {
      for (int b = 0; b < branches; ++b) {
        Seq<Entry> mine = base;
        for (int j = 0; j < length; ++j) {
          Entry e(Entry::shapes[static_cast<std::size_t>(w + j) % 4], j % 3 == 0 ? base : mine,
                  100 * w + j);
          mine = j % 2 == 0 ? std::move(mine).snoc(std::move(e)) : mine.snoc(std::move(e));
        }
        if (b == branches - 1) kept = mine;
      }
    };
    for (int round = 0; round < kRounds / 4; ++round) {
      std::vector<Seq<Entry>> kept(2 * kThreads);
      onThreadsAndTasks([&](int w) { work(w, kept[static_cast<std::size_t>(w)]); });
      for (int w = 0; w < 2 * kThreads; ++w) {
        const Seq<Entry>& k = kept[static_cast<std::size_t>(w)];
        ASSERT_EQ(k.size(), n + length) << "round " << round << ", worker " << w;
        for (int j = 0; j < length; ++j) {
          const Entry& e = k.index(n + static_cast<std::size_t>(j));
          ASSERT_EQ(e.value, 100 * w + j) << "round " << round << ", worker " << w;
          ASSERT_EQ(e.earlier().size(), j % 3 == 0 ? n : n + static_cast<std::size_t>(j));
        }
      }
      kept.clear();
      ASSERT_EQ(Entry::alive.load(), withBase) << "round " << round;
    }
  }
  EXPECT_EQ(Entry::alive.load() - before, 0) << "entries left alive";
}

}  // namespace foundry::thread_seq_test
