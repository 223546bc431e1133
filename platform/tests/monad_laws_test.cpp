// The monad laws over every computation of the platform: left and right identity, associativity,
// and `fmap` and `ap` agreeing with `bind`, each checked on computations that use the layer's own
// effect (state, environment, log, failure, accumulation, selection, escape) and the inner
// layers' effects; `fail`, `mzero`, `mplus` and `alt` where a computation has them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "transformer_probe.hpp"

namespace p = platform;
using p::Int;
using probe::effect;
using probe::observe;

namespace {

// Checks the laws of the computations of K on a table of computations and continuations.
template <class K>
void checkLaws() {
  using M = p::Of<K, Int>;
  const std::vector<M> samples = {p::pure<K>(Int{3}), effect<K>(5), effect<K>(6),
                                  p::bind(effect<K>(1), [](Int x) { return effect<K>(x + 3); })};
  const std::vector<std::function<M(Int)>> ks = {
      [](Int x) { return effect<K>(x + 1); },
      [](Int x) { return p::pure<K>(x * 2); },
      [](Int x) { return p::bind(effect<K>(x), [](Int y) { return effect<K>(y * 3); }); },
  };
  for (Int a : {Int{0}, Int{2}, Int{4}}) {
    for (std::size_t i = 0; i < ks.size(); ++i) {
      SCOPED_TRACE("left identity, a = " + std::to_string(a) + ", k" + std::to_string(i));
      EXPECT_EQ(observe(p::bind(p::pure<K>(a), ks[i])), observe(ks[i](a)));
    }
  }
  for (std::size_t s = 0; s < samples.size(); ++s) {
    SCOPED_TRACE("sample " + std::to_string(s));
    const M& m = samples[s];
    EXPECT_EQ(observe(p::bind(m, [](Int x) { return p::pure<K>(x); })), observe(m))
        << "right identity";
    for (const auto& f : ks) {
      for (const auto& g : ks) {
        EXPECT_EQ(observe(p::bind(p::bind(m, f), g)),
                  observe(p::bind(m, [f, g](Int x) { return p::bind(f(x), g); })))
            << "associativity";
      }
    }
    auto h = [](Int x) { return x * 7 - 1; };
    EXPECT_EQ(observe(p::fmap(h, m)), observe(p::bind(m, [h](Int x) { return p::pure<K>(h(x)); })))
        << "fmap";
    auto mf =
        p::fmap([](Int y) { return std::function<Int(Int)>([y](Int x) { return 10 * y + x; }); },
                effect<K>(2));
    EXPECT_EQ(observe(p::ap(mf, m)),
              observe(p::bind(mf,
                              [m](const std::function<Int(Int)>& fn) {
                                return p::bind(m, [fn](Int x) { return p::pure<K>(fn(x)); });
                              })))
        << "ap";
  }
}

struct Case {
  const char* computation;
  void (*check)();
};

}  // namespace

TEST(MonadLaws, BaseComputations) {
  const Case cases[] = {
      {"Identity", checkLaws<p::IdentityK>},
      {"Maybe", checkLaws<p::MaybeK>},
      {"list", checkLaws<p::ListK>},
      {"Either", checkLaws<p::EitherK<p::String>>},
      {"IO", checkLaws<p::IOK>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.computation);
    c.check();
  }
}

TEST(MonadLaws, TransformersOverIdentity) {
  using I = p::IdentityK;
  const Case cases[] = {
      {"StateT", checkLaws<probe::StateOn<I>>},
      {"StrictStateT", checkLaws<probe::StrictStateOn<I>>},
      {"ReaderT", checkLaws<probe::ReaderOn<I>>},
      {"WriterT", checkLaws<probe::WriterOn<I>>},
      {"StrictWriterT", checkLaws<probe::StrictWriterOn<I>>},
      {"CPSWriterT", checkLaws<probe::CPSWriterOn<I>>},
      {"RWST", checkLaws<probe::RWSOn<I>>},
      {"StrictRWST", checkLaws<probe::StrictRWSOn<I>>},
      {"CPSRWST", checkLaws<probe::CPSRWSOn<I>>},
      {"ExceptT", checkLaws<probe::ExceptOn<I>>},
      {"MaybeT", checkLaws<probe::MaybeOn<I>>},
      {"IdentityT", checkLaws<probe::IdentityOn<I>>},
      {"AccumT", checkLaws<probe::AccumOn<I>>},
      {"SelectT", checkLaws<probe::SelectOn<I>>},
      {"ContT", checkLaws<probe::ContOn<I>>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.computation);
    c.check();
  }
}

// Over a second inner computation, a transformer itself (so that every layer meets an inner
// computation whose steps it cannot look into at once).
TEST(MonadLaws, TransformersOverAStateTransformer) {
  using S = probe::StrictStateOn<p::IdentityK>;
  const Case cases[] = {
      {"StateT", checkLaws<probe::StateOn<S>>},
      {"StrictStateT", checkLaws<probe::StrictStateOn<S>>},
      {"ReaderT", checkLaws<probe::ReaderOn<S>>},
      {"WriterT", checkLaws<probe::WriterOn<S>>},
      {"StrictWriterT", checkLaws<probe::StrictWriterOn<S>>},
      {"CPSWriterT", checkLaws<probe::CPSWriterOn<S>>},
      {"RWST", checkLaws<probe::RWSOn<S>>},
      {"StrictRWST", checkLaws<probe::StrictRWSOn<S>>},
      {"CPSRWST", checkLaws<probe::CPSRWSOn<S>>},
      {"ExceptT", checkLaws<probe::ExceptOn<S>>},
      {"MaybeT", checkLaws<probe::MaybeOn<S>>},
      {"IdentityT", checkLaws<probe::IdentityOn<S>>},
      {"AccumT", checkLaws<probe::AccumOn<S>>},
      {"SelectT", checkLaws<probe::SelectOn<S>>},
      {"ContT", checkLaws<probe::ContOn<S>>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.computation);
    c.check();
  }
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
