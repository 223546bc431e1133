#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "cont_forms.hpp"

namespace foundry::cont_class_test {

// The forms tables are in cont_forms_test.cpp, cont_forms_rws_test.cpp and
// cont_forms_output_test.cpp.
using namespace cont_forms;

TEST(MonadCont, WhatAJumpLeavesBehind) {
  // StateT: the state at the jump remains.
  using S = p::StateTK<int, Base>;
  auto st = c::callCC<S, Unit>(
      [](const auto& k) { return p::then(S::put(1), p::then(k(p::unit), S::put(2))); });
  std::pair<Unit, int> stateOut;
  runBase(p::runStateT(st, 0), [&](const auto& v) { stateOut = v; });
  EXPECT_EQ(stateOut.second, 1);

  // Lazy WriterT: output inside the block before the jump is lost, output before callCC stays.
  using L = p::WriterTK<W, Base>;
  auto lw =
      p::then(L::tell(W{1}),
              c::callCC<L, Unit>([](const auto& k) { return p::then(L::tell(W{2}), k(p::unit)); }));
  W lazyLog;
  runBase(p::runWriterT(lw), [&](const auto& v) { lazyLog = v.second; });
  EXPECT_EQ(lazyLog, W{1});

  // Continuation-passing WriterT: the log is set back to the log at the entry of callCC.
  using C = p::CPSWriterTK<W, Base>;
  auto cw = p::then(
      C::tell(W{1}),
      p::then(c::callCC<C, Unit>([](const auto& k) { return p::then(C::tell(W{2}), k(p::unit)); }),
              C::tell(W{3})));
  W cpsLog;
  runBase(p::runWriterT(cw), [&](const auto& v) { cpsLog = v.second; });
  EXPECT_EQ(cpsLog, (W{1, 3}));

  // ReaderT: the escape resumes with the environment of the code after callCC.
  using R = p::ReaderTK<int, Base>;
  auto rd = p::bind(
      c::callCC<R, int>([](const auto& k) {
        return R::local([](int e) { return e + 50; },
                        p::bind(R::ask(), [k](int e) { return k.template to<int>(e); }));
      }),
      [](int inside) {
        return p::fmap([inside](int after) { return std::make_pair(inside, after); }, R::ask());
      });
  std::pair<int, int> readerOut;
  runBase(p::runReaderT(rd, 1), [&](const auto& v) { readerOut = v; });
  EXPECT_EQ(readerOut, std::make_pair(51, 1));
}

TEST(MonadCont, AccumTEscapeAddsNothing) {
  // The escape hands the empty amount: the total after callCC is the total at its entry, neither
  // doubled nor holding what the block added before the jump.
  using A = p::AccumTK<String, Base>;
  auto m = p::then(
      A::add(U"a"),
      p::then(c::callCC<A, Unit>([](const auto& k) { return p::then(A::add(U"b"), k(p::unit)); }),
              p::then(A::add(U"c"), A::look())));
  std::pair<String, String> out;
  runBase(p::runAccumT(m, U"t"), [&](const auto& v) { out = v; });
  EXPECT_EQ(out.first, U"tac");
  EXPECT_EQ(out.second, U"ac");
}

TEST(MonadCont, LabelUnderscoreRestartsTheCodeAfterIt) {
  auto runs = std::make_shared<int>(0);
  auto m = p::bind(c::label_<Base>(), [runs](const auto& go) {
    ++*runs;
    if (*runs < 4) return go;
    return p::pure<Base>(p::unit);
  });
  runBase(m, [](Unit) {});
  EXPECT_EQ(*runs, 4);
}

TEST(MonadCont, LiftCallCCRunsAnUnusedEscapeOnce) {
  using Inner = p::ContTK<Int, IdentityK>;
  int runs = 0;
  auto lifted = c::liftCallCC<p::MaybeTT, Inner, Int>(
      [](auto h) { return c::callCC<Inner, p::MaybeT<Inner, Int>>(h); },
      [&runs](const auto&) {
        ++runs;
        return p::pure<p::MaybeTK<Inner>>(Int{3});
      });
  auto out = p::runIdentity(p::runContT(
      p::runMaybeT(lifted), [](const p::Maybe<Int>& x) { return p::Identity<Int>{x ? *x : -1}; }));
  EXPECT_EQ(out, 3);
  EXPECT_EQ(runs, 1);
  auto escaping = c::liftCallCC<p::MaybeTT, Inner, Int>(
      [](auto h) { return c::callCC<Inner, p::MaybeT<Inner, Int>>(h); },
      [](const auto& e) { return p::then(e(Int{8}), p::pure<p::MaybeTK<Inner>>(Int{0})); });
  EXPECT_EQ(p::runIdentity(
                p::runContT(p::runMaybeT(escaping),
                            [](const p::Maybe<Int>& x) { return p::Identity<Int>{x ? *x : -1}; })),
            8);
}

TEST(ContModule, ReExportsContT) {
  namespace ct = control_monad_cont;
  using K = p::ContTK<int, IdentityK>;
  EXPECT_EQ(p::runIdentity(p::evalContT(
                ct::callCC<K, int>([](const auto& k) { return k.template to<int>(4); }))),
            4);
}

}  // namespace foundry::cont_class_test
