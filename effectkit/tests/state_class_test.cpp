#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>

#include "state_forms.hpp"

namespace foundry {
namespace state_class_test {

// The forms tables are in state_forms_test.cpp and at the end of this file.
using namespace state_forms;

TEST(MonadState, PassThroughLeavesTheOuterLayerAlone) {
  // The lifted operations add the empty log in the lazy and strict writers and keep the log as it
  // was in the continuation-passing one; a transition reaches the state layer as one step.
  using W = std::vector<int>;
  using L = p::WriterTK<W, Base>;
  using C = p::CPSWriterTK<W, Base>;
  auto lazy = p::then(L::tell(W{1}), s::state<L>([](Int v) { return std::make_pair(v, v + 1); }));
  auto cps = p::then(C::tell(W{1}), s::state<C>([](Int v) { return std::make_pair(v, v + 1); }));
  EXPECT_EQ(runBase(p::runWriterT(lazy)), std::make_pair(std::make_pair(Int{1}, W{1}), Int{2}));
  EXPECT_EQ(runBase(p::runWriterT(cps)), std::make_pair(std::make_pair(Int{1}, W{1}), Int{2}));
  using R = p::RWSTK<int, W, Int, IdentityK>;
  auto logged = p::then(R::tell(W{5}), s::get<R>());
  EXPECT_EQ(p::runIdentity(p::runRWST(logged, 0, 3)), std::make_tuple(Int{3}, Int{3}, W{5}));
}

TEST(MonadState, ModifyDefersAndModifyPrimeEvaluates) {
  using K = p::StateTK<p::Lazy<int>, IdentityK>;
  auto failing = [](const p::Lazy<int>&) {
    return p::Lazy<int>([]() -> int { throw p::ErrorCall(U"no state"); });
  };
  auto ready = [](int v) { return p::Lazy<int>::ready(v); };
  // modify: the failing state is only stored; a later put removes it unseen.
  auto replaced = p::then(s::modify<K>(failing), s::put<K>(ready(3)));
  EXPECT_EQ(p::runIdentity(p::execStateT(replaced, ready(0))).force(), 3);
  auto kept = p::runIdentity(p::execStateT(s::modify<K>(failing), ready(0)));
  EXPECT_THROW(kept.force(), p::ErrorCall);
  // modifyPrime: the failure surfaces at the step.
  EXPECT_THROW(p::runIdentity(p::execStateT(s::modifyPrime<K>(failing), ready(0))), p::ErrorCall);
  // Only the outermost constructor is evaluated: a pair holding a failing value passes.
  using P = std::pair<int, p::Lazy<int>>;
  using PK = p::StrictStateTK<P, IdentityK>;
  auto fine = s::modifyPrime<PK>([&](const P& x) { return P(x.first + 1, failing(x.second)); });
  EXPECT_EQ(p::runIdentity(p::execStateT(fine, P(1, ready(0)))).first, 2);
  // gets with a deferred failure succeeds as a step.
  auto deferred = s::gets<K>([&](const p::Lazy<int>& v) { return failing(v); });
  auto value = p::runIdentity(p::evalStateT(deferred, ready(0)));
  EXPECT_THROW(value.force(), p::ErrorCall);
}

namespace {
// Implementations that give only some of the operations; the front doors supply the rest.
struct OnlyStateK {
  template <class A>
  using of = p::StateT<Int, IdentityK, A>;
};
struct OnlyGetPutK {
  template <class A>
  using of = p::StateT<Int, IdentityK, A>;
};
struct OnlyGetK {
  template <class A>
  using of = p::StateT<Int, IdentityK, A>;
};
using Own = p::StateTK<Int, IdentityK>;
}  // namespace

}  // namespace state_class_test

template <>
struct platform::Functor<state_class_test::OnlyStateK> : platform::Functor<state_class_test::Own> {
};
template <>
struct platform::Applicative<state_class_test::OnlyStateK>
    : platform::Applicative<state_class_test::Own> {};
template <>
struct platform::Monad<state_class_test::OnlyStateK> : platform::Monad<state_class_test::Own> {};
template <>
struct platform::Functor<state_class_test::OnlyGetPutK> : platform::Functor<state_class_test::Own> {
};
template <>
struct platform::Applicative<state_class_test::OnlyGetPutK>
    : platform::Applicative<state_class_test::Own> {};
template <>
struct platform::Monad<state_class_test::OnlyGetPutK> : platform::Monad<state_class_test::Own> {};
template <>
struct platform::Functor<state_class_test::OnlyGetK> : platform::Functor<state_class_test::Own> {};
template <>
struct platform::Applicative<state_class_test::OnlyGetK>
    : platform::Applicative<state_class_test::Own> {};
template <>
struct platform::Monad<state_class_test::OnlyGetK> : platform::Monad<state_class_test::Own> {};

template <>
struct control_monad_state_class::MonadState<state_class_test::OnlyStateK> {
  using state_type = platform::Int;
  template <class F>
  static auto state(F f) {
    return state_class_test::Own::state(std::move(f));
  }
};
template <>
struct control_monad_state_class::MonadState<state_class_test::OnlyGetPutK> {
  using state_type = platform::Int;
  static auto get() { return state_class_test::Own::get(); }
  static auto put(platform::Int v) { return state_class_test::Own::put(v); }
};
template <>
struct control_monad_state_class::MonadState<state_class_test::OnlyGetK> {
  using state_type = platform::Int;
  static auto get() { return state_class_test::Own::get(); }
};

namespace state_class_test {

static_assert(!control_monad_state_class::IsMonadState<OnlyGetK>);

TEST(MonadState, DefaultsFillInTheMissingOperations) {
  EXPECT_EQ(p::runIdentity(p::runStateT(program<OnlyStateK>(), 1)),
            std::make_pair(Int{78}, Int{8}));
  EXPECT_EQ(p::runIdentity(p::runStateT(program<OnlyGetPutK>(), 1)),
            std::make_pair(Int{78}, Int{8}));
  EXPECT_EQ(p::runIdentity(p::runStateT(s::get<OnlyStateK>(), 4)), std::make_pair(Int{4}, Int{4}));
  EXPECT_EQ(p::runIdentity(p::runStateT(s::put<OnlyStateK>(6), 4)).second, 6);
}

TEST(StateModules, ReExportTheirForm) {
  namespace lazy = control_monad_state;
  namespace strict = control_monad_state_strict;
  auto a = p::execStateT(lazy::modify<p::StateTK<int, IdentityK>>([](int v) { return v + 1; }), 1);
  auto b = p::execStateT(
      strict::modify<p::StrictStateTK<int, IdentityK>>([](int v) { return v + 1; }), 1);
  EXPECT_EQ(p::runIdentity(a), 2);
  EXPECT_EQ(p::runIdentity(b), 2);
}

// The program over the layers with an environment, an output or a selection over a strict
// StateT.
TEST(MonadState, EveryReaderWriterOrSelectFormRunsTheSameProgram) {
  checkForms({
      {"ReaderT",
       [] { return runBase(p::runReaderT(program<p::ReaderTK<String, Base>>(), U"env")); }},
      {"WriterT",
       [] {
         auto r = runBase(p::runWriterT(program<p::WriterTK<W, Base>>()));
         return std::make_pair(r.first.first, r.second);
       }},
      {"StrictWriterT",
       [] {
         auto r = runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>()));
         return std::make_pair(r.first.first, r.second);
       }},
      {"CPSWriterT",
       [] {
         auto r = runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>()));
         return std::make_pair(r.first.first, r.second);
       }},
      {"AccumT",
       [] {
         auto r = runBase(p::runAccumT(program<p::AccumTK<W, Base>>(), W{}));
         return std::make_pair(r.first.first, r.second);
       }},
      {"SelectT",
       [] {
         auto m = program<p::SelectTK<int, Base>>();
         return runBase(p::runSelectT(m, [](Int) { return s::gets<Base>([](Int) { return 0; }); }));
       }},
  });
}

}  // namespace state_class_test
}  // namespace foundry
