// The state interface through EquivT; store operations run when lazy StateT runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/Equivalence/Monad.hpp"
#include "equiv_fixture.hpp"

namespace foundry::effects_state_test {

using namespace equiv_fixture;

namespace {

TEST(EquivT, StoreOperationsRunWhenLazyStateTRuns) {
  using SK = platform::StateTK<int, IdentityK>;
  comparisons = 0;
  auto m = dem::runEquivTPrime<SK, Counted>([](auto k) {
    using K = decltype(k);
    // The merge comes before the query, and the state step between them takes 10 to 11 without
    // touching the store.
    return platform::then(platform::then(dem::equate<K>({1}, {2}), stc::modify<K>([](int s) { return s + 1; })),
                          dem::equivalent<K>({2}, {1}));
  });
  EXPECT_EQ(comparisons, 0);
  auto [same, state] = platform::runIdentity(platform::runStateT(m, 10));
  EXPECT_TRUE(same);
  EXPECT_EQ(state, 11);
  EXPECT_GT(comparisons, 0);
  // Each run has a store of its own.
  int before = comparisons;
  // The count rises past `before` because the second run merges and compares again; an answer kept
  // from the first run would leave it unchanged.
  auto again = platform::runIdentity(platform::runStateT(m, 0));
  EXPECT_TRUE(again.first);
  EXPECT_GT(comparisons, before);
}

TEST(EquivT, StateAndWriterPassThrough) {
  using SK = platform::StateTK<int, platform::WriterTK<String, IdentityK>>;
  auto m = dem::runEquivTPrime<SK, int>([](auto k) {
    using K = decltype(k);
    auto step = platform::then(stc::put<K>(3), wr::tell<K>(U"x"));
    // `pass` takes the result paired with a function on the log and applies that function to what
    // the step told, so "x" becomes "xx".
    auto passed = wr::pass(platform::fmap(
        [](Unit) { return std::pair<Unit, std::function<String(const String&)>>(
                       platform::unit, [](const String& w) { return w + w; }); },
        step));
    return platform::then(passed, stc::get<K>());
  });
  // StateT is the outer layer and is run first; the writer below it then yields ((3, 3), "xx"),
  // the initial 0 having been overwritten by `put`.
  auto [result, log] = platform::runIdentity(platform::runWriterT(platform::runStateT(m, 0)));
  EXPECT_EQ(result.first, 3);
  EXPECT_EQ(log, U"xx");
}

}  // namespace

}  // namespace foundry::effects_state_test
