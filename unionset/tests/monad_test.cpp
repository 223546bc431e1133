// EquivT over Maybe and `fail`, nested runs, and long chains of binds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/control/transformers/maybe.hpp>

#include "Data/Equivalence/Monad.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::monad_test {

namespace dem = data_equivalence_monad;
using platform::ErrorCall;
using platform::Identity;
using platform::IdentityK;
using platform::Unit;

namespace {

TEST(RunEquivT, OverMaybeAndFail) {
  auto ok = dem::runEquivTPrime<platform::MaybeK, int>([](auto k) {
    using K = decltype(k);
    // The query names the pair in the other order from the merge, so it also checks that
    // equivalence is symmetric.
    return platform::then(dem::equate<K>(1, 2), dem::equivalent<K>(2, 1));
  });
  ASSERT_TRUE(ok.has_value());
  EXPECT_TRUE(*ok);
  // `fail` raises ErrorCall, not Nothing.
  EXPECT_THROW_TEXT(
      (dem::runEquivTPrime<platform::MaybeK, int>([](auto k) {
        using K = decltype(k);
        // The merge succeeds first, so the error comes from `fail` in the middle of a run and not
        // from an empty computation.
        return platform::then(dem::equate<K>(1, 2), platform::fail<K, int>(U"no luck"));
      })),
      ErrorCall,
      U"no luck\nCallStack (from HasCallStack):\n  error, called at "
      U"src/Data/Equivalence/Monad:91:12 in unionset:Data.Equivalence.Monad");
}

TEST(RunEquivM, NestedRunsKeepTheirOwnStores) {
  auto vs = dem::runEquivMPrime<int>([](auto k) {
    using K = decltype(k);
    return platform::bind(dem::equate<K>(1, 2), [](Unit) {
      // The inner run is started and finished inside a step of the outer one, after the outer
      // store already holds 1 and 2.
      int inner = dem::runEquivMPrime<int>([](auto k2) {
        using K2 = decltype(k2);
        return platform::then(dem::equate<K2>(7, 8),
                              platform::fmap([](const std::vector<int>& v) { return int(v.size()); },
                                             dem::values<K2>()));
      });
      // Only 7 and 8 are counted; a shared store would give 4 here and would add 7 and 8 to the
      // outer values below.
      EXPECT_EQ(inner, 2);
      return dem::values<K>();
    });
  });
  EXPECT_EQ(vs, (std::vector<int>{1, 2}));
}

TEST(EquivT, LongChainsRunInConstantStack) {
  // 10^5 equates bound one after another, run on a 256 KiB stack.
  bool n = false;
  // The answer leaves through the captured `n`, so the expectation itself is checked back on the
  // ordinary stack.
  platform::testing::onSmallStack([&] {
    n = dem::runEquivMPrime<int>([](auto k) {
      using K = decltype(k);
      auto m = platform::pure<K>(platform::unit);
      // Each turn wraps the chain built so far, so the binds nest to the left and the first merge
      // lies deepest. A runner that used a stack frame for each level would overflow here.
      for (int i = 1; i < 100000; ++i) m = platform::then(m, dem::equate<K>(i - 1, i));
      // 0 and 99999 are never merged directly; they are equivalent only if each link 0-1, 1-2, up
      // to 99998-99999 was applied.
      return platform::then(m, dem::equivalent<K>(0, 99999));
    });
  });
  EXPECT_TRUE(n);
}

}  // namespace

}  // namespace foundry::monad_test
