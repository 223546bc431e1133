// Hash maps shared between threads: every thread derives its own versions from one map (sharing
// its nodes), looks keys up in all of them and drops them, while the others do the same; the
// shared map and every version stay whole, and every node is freed once.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <optional>
#include <thread>
#include <vector>

#include <platform/data/hashmap.hpp>

namespace foundry::thread_hashmap_test {

using platform::Int;
using HM = platform::HashMap<Int, Int>;

TEST(ThreadHashMap, VersionsDerivedOnManyThreadsShareNodesSafely) {
  HM shared;
  for (Int i = 0; i < 4000; ++i) shared = shared.insert(i, i * 3);
  constexpr int kThreads = 8;
  std::barrier start(kThreads);
  std::atomic<int> wrong{0};
  std::vector<HM> kept(kThreads);
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&, t] {
      start.arrive_and_wait();
      HM mine = shared;
      for (Int i = t; i < 4000; i += kThreads) mine = mine.delete_(i);
      for (Int i = 0; i < 500; ++i) mine = mine.insert(10000 + t * 1000 + i, i);
      auto doubled = platform::traverseWithKey(
          [](Int, Int v) { return std::optional<Int>(v * 2); }, mine);
      HM both = platform::union_(mine, shared);
      for (Int i = 0; i < 4000; ++i) {
        if (shared.lookup(i) != std::optional<Int>(i * 3)) ++wrong;
        bool gone = i % kThreads == t;
        if (mine.member(i) == gone) ++wrong;
        if (both.lookup(i) != std::optional<Int>(i * 3)) ++wrong;
        if (!gone && (!doubled || doubled->lookup(i) != std::optional<Int>(i * 6))) ++wrong;
      }
      if (!mine.valid() || !both.valid() || mine.size() != 4000 - 4000 / kThreads + 500) ++wrong;
      kept[static_cast<std::size_t>(t)] = mine;  // dropped on the main thread
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(shared.valid());
  EXPECT_EQ(shared.size(), 4000);
  for (const HM& m : kept) EXPECT_TRUE(m.valid());
  kept.clear();
  EXPECT_EQ(shared.lookup(1234), 1234 * 3);
}

}  // namespace foundry::thread_hashmap_test
