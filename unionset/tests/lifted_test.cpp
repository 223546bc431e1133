// MonadEquiv through lazy StateT, lazy WriterT and ExceptT over EquivT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/Equivalence/Monad.hpp"
#include "equiv_fixture.hpp"

namespace foundry::lifted_test {

using namespace equiv_fixture;

namespace {

TEST(LiftedEquiv, ThroughStateT) {
  auto r = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::StateTK<int, K>;
    // T is a StateT over the EquivT monad, so both calls go through the lifted operations and must
    // reach one and the same store for the query to find the merge.
    auto m = platform::then(dem::equate<T>(1, 2), dem::equivalent<T>(1, 2));
    return platform::runStateT(m, 7);
  });
  EXPECT_TRUE(r.first);
  // The 7 passed in comes back unchanged, as neither lifted operation writes the state.
  EXPECT_EQ(r.second, 7);
}

TEST(LiftedEquiv, ThroughWriterTAndExceptT) {
  auto w = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::WriterTK<String, K>;
    return platform::runWriterT(dem::equate<T>(1, 2));
  });
  EXPECT_EQ(w.second, U"");
  auto e = countingRun([](auto k) {
    using K = decltype(k);
    using T = platform::ExceptTK<String, K>;
    // runExceptT exposes the Either inside, so a Right shows that the lifted merge raised no
    // error.
    return platform::runExceptT(dem::equate<T>(1, 2));
  });
  ASSERT_TRUE(e.isRight());
}

}  // namespace

}  // namespace foundry::lifted_test
