/*
 * Checks the state tags and run timing of `runST` and `runLazyST`, and the type of `ioContext`,
 * partly by static assertions that fail the build rather than the test.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include <platform/control/st.hpp>

namespace foundry::st_test {

using namespace platform;

TEST(RunST, HandsAFreshContextAndGivesTheResult) {
  // Returns its own state tag, so `decltype` of the `runST` call exposes a type that is otherwise
  // internal to the computation.
  auto tagOf = [](auto st) { return StateOf<decltype(st)>{}; };
  using A = decltype(runST(tagOf));
  using B = decltype(runST([](auto st) { return StateOf<decltype(st)>{}; }));
  static_assert(!std::is_same_v<A, B>, "each thread has a state tag of its own");
  static_assert(!std::is_same_v<A, RealWorld>);
  EXPECT_EQ(runST([](auto) { return 42; }), 42);
}

TEST(RunLazyST, RunsWhenFirstForcedAndOnce) {
  // Captured by reference, so it must outlive `r`.
  int runs = 0;
  Lazy<int> r = runLazyST([&runs](auto st) {
    static_assert(std::is_same_v<decltype(st), LazySTThread<StateOf<decltype(st)>>>);
    ++runs;
    return 7;
  });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(r.force(), 7);
  EXPECT_EQ(r.force(), 7);
  EXPECT_EQ(runs, 1);
}

TEST(IOContext, IsTheRealWorldThread) {
  static_assert(std::is_same_v<std::remove_cv_t<decltype(ioContext)>, STThread<RealWorld>>);
  static_assert(STContext<decltype(ioContext)>);
  static_assert(!STContext<int>);
}

}  // namespace foundry::st_test
