// The monad laws over every computation of the platform: left and right identity, associativity,
// and `fmap` and `ap` agreeing with `bind`, each checked on computations that use the layer's own
// effect (state, environment, log, failure, accumulation, selection, escape) and the inner
// layers' effects; `fail`, `mzero`, `mplus` and `alt` where a computation has them.
#include "monad_laws.hpp"

namespace foundry::monad_laws_test {

namespace p = platform;
using laws::Case;
using laws::checkLaws;
using p::Int;
using probe::effect;

TEST(MonadLaws, BaseComputations) {
  const Case cases[] = {
      {"Identity", checkLaws<p::IdentityK>},
      {"Maybe", checkLaws<p::MaybeK>},
      {"list", checkLaws<p::ListK>},
      {"Either", checkLaws<p::EitherK<p::String>>},
      {"IO", checkLaws<p::IOK>},
  };
  laws::runCases(cases);
}

TEST(MonadLaws, FailZeroAndChoice) {
  auto checks = [](auto tag) {
    using K = decltype(tag);
    using M = p::Of<K, Int>;
    const M zero = p::mzero<K, Int>();
    EXPECT_EQ((p::fail<K, Int>(U"no")), zero);
    EXPECT_EQ((p::empty<K, Int>()), zero);
    for (const M& m : {p::pure<K>(Int{1}), effect<K>(4), zero}) {
      EXPECT_EQ(p::bind(zero, [](Int x) { return effect<K>(x); }), zero) << "left zero";
      EXPECT_EQ(p::mplus(zero, m), m);
      EXPECT_EQ(p::mplus(m, zero), m);
      EXPECT_EQ(p::alt(m, zero), m);
      EXPECT_EQ(p::alt(zero, m), m);
      for (const M& n : {p::pure<K>(Int{2}), effect<K>(8)}) {
        const M o = effect<K>(3);
        EXPECT_EQ(p::mplus(p::mplus(m, n), o), p::mplus(m, p::mplus(n, o))) << "associativity";
        EXPECT_EQ(p::alt(p::alt(m, n), o), p::alt(m, p::alt(n, o))) << "associativity";
      }
    }
  };
  {
    SCOPED_TRACE("Maybe");
    checks(p::MaybeK{});
  }
  {
    SCOPED_TRACE("list");
    checks(p::ListK{});
  }
  // Maybe chooses the first success, the list keeps both sides' results in order.
  EXPECT_EQ(p::alt(p::Maybe<Int>(1), p::Maybe<Int>(2)), p::Maybe<Int>(1));
  EXPECT_EQ(p::mplus(std::vector<Int>{1}, std::vector<Int>{2, 3}), (std::vector<Int>{1, 2, 3}));
}

}  // namespace foundry::monad_laws_test
