// platform/control/transformers/select.hpp
//
// The selection transformer: a computation of `SelectT<R, MK, A>` is given a ranking function
// (from a candidate A to an inner computation of its rank R) and chooses an A. Binds rank each
// candidate of the first step by the outcome of the rest of the computation.
//
//   using K = platform::SelectTK<int, platform::IdentityK>;
//   auto best = K::select<int>([](auto rank) { return rank(1) > rank(2) ? 1 : 2; });
//   platform::runIdentity(platform::runSelectT(best, [](int x) { return platform::Identity<int>{-x}; }));  // 1
//
// Thread-safety: values are immutable and may be run from any number of threads at once.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/identity.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/shared_function.hpp>

namespace platform {

template <class R>
struct SelectTT;

template <class R, class MK, class A>
class SelectT {
 public:
  // The ranking function a selection is given.
  using Rank = SharedFunction<Of<MK, R>(const A&)>;
  using Out = Of<MK, A>;
  // The computation that chooses f(rank).
  template <class F>
    requires(!std::same_as<std::decay_t<F>, SelectT> &&
             std::is_invocable_r_v<Out, const std::decay_t<F>&, const Rank&>)
  explicit SelectT(F&& f) : f_(std::forward<F>(f)) {}
  Out operator()(const Rank& k) const { return f_(k); }

 private:
  SharedFunction<Out(const Rank&)> f_;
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
  return m(typename SelectT<R, MK, A>::Rank(std::move(k)));
}

template <class R, class MK>
struct Functor<SelectTK<R, MK>> {
  template <class F, class A>
  static SelectT<R, MK, ResultOf<F, A>> fmap(F f, const SelectT<R, MK, A>& m) {
    using B = ResultOf<F, A>;
    return SelectT<R, MK, B>([f = std::move(f), m](const typename SelectT<R, MK, B>::Rank& k) {
      return Functor<MK>::fmap(
          f, m(typename SelectT<R, MK, A>::Rank([f, k](const A& a) { return k(f(a)); })));
    });
  }
};
template <class R, class MK>
struct Applicative<SelectTK<R, MK>> {
  template <class A>
  static SelectT<R, MK, std::decay_t<A>> pure(A&& a) {
    using B = std::decay_t<A>;
    return SelectT<R, MK, B>(
        [a = std::forward<A>(a)](const auto&) { return Applicative<MK>::pure(a); });
  }
};
template <class R, class MK>
struct Monad<SelectTK<R, MK>> {
  template <class A, class F>
  static auto bind(const SelectT<R, MK, A>& m, F f) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<MB>;
    using RankB = typename SelectT<R, MK, B>::Rank;
    using RankA = typename SelectT<R, MK, A>::Rank;
    return MB([m, f = SharedFunction<MB(const A&)>(std::move(f))](const RankB& k) {
      auto h = [f, k](const A& x) { return f(x)(k); };
      return Monad<MK>::bind(m(RankA([h, k](const A& x) { return Monad<MK>::bind(h(x), k); })), h);
    });
  }
};
template <class R>
struct MonadTrans<SelectTT<R>> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return SelectT<R, MK, A>([m](const auto&) { return m; });
  }
};

}  // namespace platform
