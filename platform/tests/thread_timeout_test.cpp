// Actions under a time limit (run under ThreadSanitizer too, with tools/tsan.supp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include <platform/system/handle.hpp>
#include <platform/system/thread.hpp>
#include <platform/system/timeout.hpp>

namespace foundry::timeout_test {

using namespace platform;
using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

TEST(Timeout, ResultWithinTheLimitNothingAfterIt) {
  EXPECT_EQ(timeout_(1'000'000, [] { return 7; }), std::optional<int>(7));
  EXPECT_EQ(timeout_(-1, [] { return 8; }), std::optional<int>(8));
  EXPECT_EQ(timeout_(0, [] { return 9; }), std::nullopt);
  bool ran = false;
  EXPECT_EQ(timeout_(1'000'000, [&] { ran = true; }), std::optional<Unit>(Unit{}));
  EXPECT_TRUE(ran);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(timeout_(50'000, [] {
              threadDelay(5'000'000);
              return 1;
            }),
            std::nullopt);
  EXPECT_LT(msSince(start), 1000);
}

TEST(Timeout, OtherFailuresAndNestedLimitsPassOn) {
  EXPECT_THROW(timeout_(1'000'000, []() -> int { throw std::runtime_error("x"); }), std::runtime_error);
  // The inner limit expires first: only it yields nothing.
  auto outer = timeout_(2'000'000, [] { return timeout_(20'000, [] { threadDelay(5'000'000); }); });
  ASSERT_TRUE(outer);
  EXPECT_EQ(*outer, std::nullopt);
  // The outer limit expires first: the inner one passes it on.
  Clock::time_point start = Clock::now();
  auto cut = timeout_(30'000, [] { return timeout_(5'000'000, [] { threadDelay(5'000'000); }); });
  EXPECT_EQ(cut, std::nullopt);
  EXPECT_LT(msSince(start), 1000);
  // A timer that has not fired is gone: nothing is raised once its time has passed. (The limit
  // leaves a trivial action time to finish on a loaded machine; a shorter one may fire first.)
  for (int i = 0; i < 20; ++i) EXPECT_EQ(timeout_(50'000, [i] { return i; }), std::optional<int>(i));
  threadDelay(200'000);
}

TEST(Timeout, EndsAWaitForACharacter) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  Handle r = openBinaryFile(fromUtf8("/proc/self/fd/" + std::to_string(fds[0])), IOMode::ReadMode);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(timeout_(100'000, [&] { return hGetChar(r); }), std::nullopt);
  EXPECT_GE(msSince(start), 90);
  ASSERT_EQ(::write(fds[1], "z", 1), 1);
  EXPECT_EQ(timeout_(1'000'000, [&] { return hGetChar(r); }), std::optional<Char>(U'z'));
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace foundry::timeout_test
