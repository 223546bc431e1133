// The tree's lazy right fold with rests forced on other threads: every step sees its own path
// while they walk on, a step run again after an interruption included.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <platform/core/lazy.hpp>
#include <platform/data/tree.hpp>
#include <platform/system/thread.hpp>

#include "WithIndex.hpp"
#include "labelled_tree.hpp"

namespace foundry::thread_tree_fold_test {

using keyedwalk_testing::Labelled;
using keyedwalk_testing::labelled;
using keyedwalk_testing::Path;
using platform::Int;
using L = platform::Lazy<Int>;

TEST(LazyFolds, TreeStepsSeeTheirOwnPathWhileOtherThreadsForce) {
  const Labelled t = labelled(200, 50);
  auto right = [&t](const Path& p, Int x) { return t.right(p, x); };
  // Every tenth step has its rest forced by another thread, and reads its path meanwhile.
  std::atomic<Int> wrong{0};
  Int got = withindex::ifoldr(
      [&](const Path& p, const Int& x, const L& r) {
        Int after = 0;
        if (x % 10 == 0) {
          std::thread other([&] { after = r.force(); });
          for (int k = 0; k < 100; ++k)
            if (!right(p, x)) ++wrong;
          other.join();
        } else {
          after = r.force();
        }
        if (!right(p, x)) ++wrong;
        return after + 1;
      },
      Int{0}, t.tree);
  EXPECT_EQ(got, t.size());
  EXPECT_EQ(wrong.load(), 0);
}

// A step ended by an asynchronous exception after handing its rest to another thread runs again
// while that thread walks on through the later nodes.
TEST(LazyFolds, AnInterruptedTreeStepRunsAgainWhileAnotherThreadWalksOn) {
  const Labelled t = labelled(300, 30);
  const Int n = t.size();
  std::optional<L> second;
  std::optional<std::thread> other;
  Int otherGot = -1;
  std::atomic<bool> interrupted{false};
  std::atomic<Int> wrong{0};
  auto step = [&](const Path& p, const Int& x, const L& r) -> Int {
    if (x == 0) second.emplace(r);
    if (x == 1 && !interrupted.exchange(true)) {
      other.emplace([&otherGot, r] { otherGot = r.force(); });
      throw platform::threadKilled();
    }
    // The other thread, well into the walk, pauses there while the step starts again (no
    // synchronisation orders the two: they run beside each other).
    if (x == 10) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Int after = r.force();
    if (!t.right(p, x)) ++wrong;
    return after + x;
  };
  EXPECT_THROW((void)withindex::ifoldr(step, Int{0}, t.tree), platform::AsyncException);
  ASSERT_TRUE(second.has_value() && other.has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(second->force(), n * (n - 1) / 2);
  other->join();
  EXPECT_EQ(otherGot, n * (n - 1) / 2 - 1);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace foundry::thread_tree_fold_test
