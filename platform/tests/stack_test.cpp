// The growing stack's bound: a recursion that never ends raises "stack overflow" once the thread
// holds its bound of segments, on a small stack as on a large one, and the thread goes on.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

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

// A main thread whose stack is larger than the bound (`ulimit -s unlimited`, or a limit of many
// GiB): a runaway recursion ends with "stack overflow" there too, and the thread goes on. Run in
// a child started afresh with the limit raised (the main thread's stack is laid out at exec),
// which does its work before main and exits with its status.
constexpr int kChildPassed = 42;

[[maybe_unused]] const int largeMainChild = [] {
  if (!std::getenv("FOUNDRY_STACK_TEST_LARGE_MAIN")) return 0;
  int status = 1;
  try {
    endless(0);
  } catch (const platform::AsyncException& e) {
    if (e.kind() == platform::AsyncException::StackOverflow &&
        deep(platform::testing::deepNesting) == platform::testing::deepNesting)
      status = kChildPassed;
  }
  std::_Exit(status);
}();

TEST(GrowStack, TheBoundHoldsOnAMainStackLargerThanIt) {
  rlimit hard{};
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &hard), 0);
  for (rlim_t limit : {RLIM_INFINITY, rlim_t{16} << 30}) {
    SCOPED_TRACE(limit == RLIM_INFINITY ? std::string("unlimited") : std::to_string(limit >> 30) + " GiB");
    // A case above the hard limit of the stack cannot be set up here; the others still run.
    if (hard.rlim_max != RLIM_INFINITY && (limit == RLIM_INFINITY || limit > hard.rlim_max)) continue;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    char child[] = "FOUNDRY_STACK_TEST_LARGE_MAIN=1";
    envp.push_back(child);
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit raised{limit, hard.rlim_max};
      if (setrlimit(RLIMIT_STACK, &raised) != 0) std::_Exit(2);
#if !defined(__SANITIZE_ADDRESS__)
      // A runaway that the bound misses meets this instead of taking the machine's memory.
      rlimit space{rlim_t{8} << 30, rlim_t{8} << 30};
      setrlimit(RLIMIT_AS, &space);
#endif
      ::execve(self, argv, envp.data());
      std::_Exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "");
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), kChildPassed);
    }
  }
}

}  // namespace foundry::stack_test
