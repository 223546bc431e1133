// A wait for a memo cell that another thread computes is an interruptible point, as a wait on a
// blocking cell is: a time limit or a `killThread` ends it unmasked and masked interruptibly (not
// masked uninterruptibly), the waiter leaves the cell as it was, and the computing thread goes on
// to give the value. A cycle through two threads, which waits for ever, can be killed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "memo_kinds.hpp"
#include "memo_wait.hpp"

namespace foundry::thread_memo_wait_test {

using platform::testing::Kind;
namespace memo_wait = platform::testing::memo_wait;

// The kinds whose waits these tests cover: every kind but those still to come.
std::vector<Kind> waitKinds() {
  static const std::set<std::string> toCome = {
      "a generated vector's element",
      "a deferred lazy byte string's chunk",
  };
  std::vector<Kind> ks;
  for (const Kind& k : platform::testing::kinds())
    if (toCome.count(k.what) == 0) ks.push_back(k);
  return ks;
}

TEST(MemoWait, ATimeLimitEndsTheWaitAndTheComputingThreadGoesOn) {
  memo_wait::expectATimeLimitEndsTheWait(waitKinds());
}

TEST(MemoWait, AKilledWaiterLeavesItsWaitUnlessMaskedUninterruptibly) {
  memo_wait::expectAKilledWaiterLeavesItsWait(waitKinds());
}

TEST(MemoWait, KillingATaskOfATwoTaskCycleReturns) {
  memo_wait::expectKillingATaskOfATwoTaskCycleReturns(waitKinds());
}

}  // namespace foundry::thread_memo_wait_test
