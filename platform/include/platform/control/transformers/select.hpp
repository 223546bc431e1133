// platform/control/transformers/select.hpp
//
// The selection transformer: a computation of `SelectT<R, MK, A>` is given a ranking function
// (from a candidate A to an inner computation of its rank R) and chooses an A. Binds rank each
// candidate of the first step by the outcome of the rest of the computation. A computation builds
// on MK when MK is trampolined (`IO`, any transformer) and on MK's deferred form otherwise, and a
// bind only builds: a chain of binds of any length runs with constant C++ stack depth (a strategy
// that calls its ranking function runs the rest of the computation in that call).
//
//   namespace platform = foundry::platform;
//   using K = platform::SelectTK<int, platform::IdentityK>;
//   auto best = K::select<int>([](auto rank) { return rank(1) > rank(2) ? 1 : 2; });
//   auto rank = [](int x) { return platform::Identity<int>{-x}; };
//   platform::runIdentity(platform::runSelectT(best, rank));   // 1
//
// Thread-safety: values are immutable and may be run from any number of threads at once.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/identity.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/shared_function.hpp>

namespace foundry::platform {

template <class R>
struct SelectTT;

template <class R, class MK, class A>
class SelectT {
 public:
  // The ranking function a selection is given.
  using Rank = SharedFunction<Of<MK, R>(const A&)>;
  // The computation it builds on (MK, or MK's deferred form), giving the choice.
  using body_type = Of<detail::threaded::BaseOf<MK>, A>;
  // The computation that chooses f(rank), an inner computation of the choice.
  template <class F>
    requires(!std::same_as<std::decay_t<F>, SelectT> &&
             std::is_invocable_r_v<Of<MK, A>, const std::decay_t<F>&, const Rank&>)
  explicit SelectT(F&& f)
      : body_([f = std::decay_t<F>(std::forward<F>(f))](const Rank& k) {
          return detail::threaded::liftBase<MK, A>(f(k));
        }) {}
  SelectT(detail::threaded::FromBody, SharedFunction<body_type(const Rank&)> b)
      : body_(std::move(b)) {}
  // The computation it builds on, given the ranking function k.
  body_type body(const Rank& k) const { return body_(k); }

 private:
  SharedFunction<body_type(const Rank&)> body_;
};

template <class R, class MK>
struct SelectTK {
  template <class A>
  using of = SelectT<R, MK, A>;
  using inner = MK;
  using trans = SelectTT<R>;
  using rank_type = R;
  // The selection by a strategy over plain ranks: f is given a function from a candidate A to its
  // rank and gives the chosen A.
  template <class A, class F>
    requires std::same_as<MK, IdentityK>
  static SelectT<R, MK, A> select(F f) {
    return SelectT<R, MK, A>([f = std::move(f)](const typename SelectT<R, MK, A>::Rank& k) {
      return Identity<A>{f([&k](const A& a) { return runIdentity(k(a)); })};
    });
  }
};
template <class R>
struct SelectTT {
  template <class MK>
  using on = SelectTK<R, MK>;
};
template <class R, class MK, class A>
struct KindOf<SelectT<R, MK, A>> {
  using type = SelectTK<R, MK>;
  using value = A;
};

// Runs m with the ranking function k (from A to an inner computation of R).
template <class R, class MK, class A, class F>
Of<MK, A> runSelectT(const SelectT<R, MK, A>& m, F k) {
  return detail::threaded::lowerBase<MK, A>(m.body(typename SelectT<R, MK, A>::Rank(std::move(k))));
}

template <class R, class MK>
struct Functor<SelectTK<R, MK>> {
  template <class F, class A>
  static SelectT<R, MK, ResultOf<F, A>> fmap(F f, const SelectT<R, MK, A>& m) {
    return Monad<SelectTK<R, MK>>::bind(
        m, [f = std::move(f)](const A& a) { return Applicative<SelectTK<R, MK>>::pure(f(a)); });
  }
};
template <class R, class MK>
struct Applicative<SelectTK<R, MK>> {
  template <class A>
  static SelectT<R, MK, std::decay_t<A>> pure(A&& a) {
    using B = std::decay_t<A>;
    return SelectT<R, MK, B>(detail::threaded::FromBody{}, [a = std::forward<A>(a)](const auto&) {
      return Applicative<detail::threaded::BaseOf<MK>>::pure(a);
    });
  }
};
template <class R, class MK>
struct Monad<SelectTK<R, MK>> {
  // m >>= f, run with k: each candidate x of m is ranked by running f(x) with k and ranking its
  // choice by k; the choice is then f(x) run with k. m runs when the step is reached.
  template <class A, class F>
  static auto bind(const SelectT<R, MK, A>& m, F f) {
    using Base = detail::threaded::BaseOf<MK>;
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<MB>;
    using RankB = typename SelectT<R, MK, B>::Rank;
    using RankA = typename SelectT<R, MK, A>::Rank;
    using BodyB = Of<Base, B>;
    return MB(detail::threaded::FromBody{}, [m, f = SharedFunction<MB(const A&)>(std::move(f))](
                                                const RankB& k) {
      auto rest = [f, k](const A& x) -> BodyB { return f(x).body(k); };
      RankA rank = [rest, k](const A& x) {
        return detail::threaded::lowerBase<MK, R>(Monad<Base>::bind(
            rest(x), [k](const B& b) { return detail::threaded::liftBase<MK, R>(k(b)); }));
      };
      return Monad<Base>::bind(
          detail::threaded::suspendBase<MK>([m, rank] { return m.body(rank); }), rest);
    });
  }
  template <class A, class B>
  static SelectT<R, MK, B> then(const SelectT<R, MK, A>& m, const SelectT<R, MK, B>& n) {
    return bind(m, [n](const A&) { return n; });
  }
};
template <class R>
struct MonadTrans<SelectTT<R>> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return SelectT<R, MK, A>(detail::threaded::FromBody{},
                             [b = detail::threaded::liftBase<MK, A>(m)](const auto&) { return b; });
  }
};

}  // namespace foundry::platform
