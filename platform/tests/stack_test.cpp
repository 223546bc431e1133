// The growing stack's bound: a recursion that never ends raises "stack overflow" once the thread
// holds its bound of segments, on a small stack as on a large one, and the thread goes on.
#include <gtest/gtest.h>

#include <cstddef>
#include <exception>

#include <platform/core/show.hpp>
#include <platform/core/stack.hpp>
#include <platform/system/thread.hpp>

#include "stack_depth.hpp"

namespace foundry::stack_test {

// A recursion without end, each level keeping a frame of a few KiB (so that reaching the bound
// and unwinding from it take a few hundred thousand levels).
std::size_t endless(std::size_t n) {
  volatile char frame[4000];
  frame[n % sizeof frame] = 1;
  return frame[0] + platform::growStack([n] { return endless(n + 1); });
}

std::size_t deep(std::size_t n) {
  if (n == 0) return 0;
  return 1 + platform::growStack([n] { return deep(n - 1); });
}

TEST(GrowStack, PastTheBoundRaisesStackOverflowAndTheThreadGoesOn) {
  auto run = [] {
    try {
      endless(0);
      ADD_FAILURE() << "the recursion ended";
    } catch (const platform::AsyncException& e) {
      EXPECT_EQ(e.kind(), platform::AsyncException::StackOverflow);
      EXPECT_EQ(platform::show(e), U"stack overflow");
    }
    EXPECT_EQ(deep(platform::testing::deepNesting), platform::testing::deepNesting);
  };
  run();
  platform::testing::onStackOf(64 * 1024, run);
}

// A check's own overflow is told from one made elsewhere and thrown here, and from an older one.
TEST(GrowStack, TheOverflowACheckRaisedIsKnownAsItsOwn) {
  auto raised = [] {
    try {
      endless(0);
    } catch (...) {
      return std::current_exception();
    }
    return std::exception_ptr();
  };
  auto own = [](const std::exception_ptr& p) {
    try {
      std::rethrow_exception(p);
    } catch (const platform::Exception& e) {
      return platform::detail::isOwnStackOverflow(e);
    }
  };
  std::exception_ptr first = raised();
  ASSERT_TRUE(first);
  EXPECT_TRUE(own(first));
  EXPECT_FALSE(own(std::make_exception_ptr(platform::stackOverflow())));
  EXPECT_FALSE(own(std::make_exception_ptr(platform::threadKilled())));
  std::exception_ptr second = raised();
  EXPECT_TRUE(own(second));
  EXPECT_FALSE(own(first));
}

}  // namespace foundry::stack_test
