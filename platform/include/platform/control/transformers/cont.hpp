// platform/control/transformers/cont.hpp
//
// The continuation transformer: a computation of `ContT<R, MK, A>` takes the rest of the
// computation (a continuation from A to an inner computation of MK giving R) and gives an inner
// computation of R. `ContTK<R, MK>::callCC` captures the rest as an escape that can be used, kept
// and used again later. It runs on the threading engine, whose continuations are the rest it
// captures: pure steps, binds, lifted inner computations, `callCC` and escapes run in one loop with
// constant C++ stack depth.
//
//   namespace platform = foundry::platform;
//   using K = platform::ContTK<int, platform::IdentityK>;
//   auto m = K::callCC<int>([](auto escape) {
//     return platform::bind(escape(5), [](platform::Unit) { return platform::pure<K>(0); });
//   });
//   platform::runIdentity(platform::evalContT(m));          // 5: the rest after the escape is skipped
//   auto times10 = [](int x) { return platform::Identity<int>{x * 10}; };
//   platform::runIdentity(platform::runContT(platform::pure<K>(2), times10));   // 20
//
// The escape is a function object: `escape(a)` is a computation of result `Unit` and
// `escape.template to<B>(a)` one of result B; neither returns. Thread-safety: values are immutable
// and may be run from any number of threads at once.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

template <class R, class MK, class A>
class ContT;
template <class R>
struct ContTT;
template <class R, class MK>
struct ContTK;

// The rest of a computation of `ContTK<R, MK>` from a value of type A, as a step function is
// handed it: `rest(a)` runs it from a, giving an inner computation of R.
template <class R, class MK, class A>
struct ContRest {
  detail::threaded::Rest<A> rest;
  Of<MK, R> operator()(const A& a) const {
    return Functor<MK>::fmap([](const std::pair<R, Unit>& p) { return p.first; },
                             detail::threaded::run<R, Unit, MK>(rest.from(a), unit, rest.env));
  }
};

template <class R, class MK, class A>
class ContT : public detail::threaded::Threaded<Unit, MK, A> {
  using Base = detail::threaded::Threaded<Unit, MK, A>;

 public:
  using Base::Base;
  // The computation that hands the rest of the computation to f: f receives a function object
  // from A to an inner computation of R and gives an inner computation of R.
  template <class F>
    requires std::is_invocable_r_v<Of<MK, R>, const F&, ContRest<R, MK, A>>
  explicit ContT(F f)
      : Base(makeCounted<detail::threaded::FinishNode<R, A, Unit, MK, Finish<F>>>(
            Finish<F>{std::move(f)})) {}

 private:
  template <class F>
  struct Finish {
    F f;
    Of<MK, std::pair<R, Unit>> operator()(const detail::threaded::Rest<A>& rest, Unit) const {
      return Functor<MK>::fmap([](const R& r) { return std::pair<R, Unit>(r, unit); },
                               f(ContRest<R, MK, A>{rest}));
    }
  };
};

// The escape handed to the function of `callCC`: using it resumes the point where `callCC` gives
// its value, whatever follows the use.
template <class R, class MK, class X>
struct ContEscape {
  detail::threaded::Rest<X> rest;
  template <class B = Unit>
  ContT<R, MK, B> operator()(const X& x) const {
    return ContT<R, MK, B>(rest.jump(x));
  }
  template <class B>
  ContT<R, MK, B> to(const X& x) const {
    return operator()<B>(x);
  }
};

template <class R, class MK>
struct ContTK {
  template <class A>
  using of = ContT<R, MK, A>;
  using inner = MK;
  using trans = ContTT<R>;
  // Runs the computation f makes of the escape to the point after this call (see `ContEscape`).
  template <class A, class F>
  static ContT<R, MK, A> callCC(F f) {
    auto body = [f = std::move(f)](const detail::threaded::Rest<A>& rest) {
      return f(ContEscape<R, MK, A>{rest}).node();
    };
    return ContT<R, MK, A>(
        makeCounted<detail::threaded::CaptureNode<A, decltype(body)>>(std::move(body)));
  }
};
template <class R>
struct ContTT {
  template <class MK>
  using on = ContTK<R, MK>;
};
template <class R, class MK, class A>
struct KindOf<ContT<R, MK, A>> {
  using type = ContTK<R, MK>;
  using value = A;
};

template <class R, class MK>
struct Functor<ContTK<R, MK>> : detail::threaded::ThreadedMonad<ContTK<R, MK>, Unit, MK> {};
template <class R, class MK>
struct Applicative<ContTK<R, MK>> : detail::threaded::ThreadedMonad<ContTK<R, MK>, Unit, MK> {};
template <class R, class MK>
struct Monad<ContTK<R, MK>> : detail::threaded::ThreadedMonad<ContTK<R, MK>, Unit, MK> {};
template <class R>
struct MonadTrans<ContTT<R>> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return ContT<R, MK, A>(detail::threaded::liftNode<Unit, MK, A>(m));
  }
};

// Runs m with the continuation k (from A to an inner computation of R).
template <class R, class MK, class A, class F>
Of<MK, R> runContT(const ContT<R, MK, A>& m, F k) {
  auto whole = Monad<ContTK<R, MK>>::bind(m, [k = std::move(k)](const A& a) {
    return ContT<R, MK, R>(detail::threaded::liftNode<Unit, MK, R>(k(a)));
  });
  return Functor<MK>::fmap([](const std::pair<R, Unit>& p) { return p.first; },
                           detail::threaded::run<R, Unit, MK>(whole.node(), unit));
}
// Runs m with the inner `pure` as the continuation.
template <class R, class MK>
Of<MK, R> evalContT(const ContT<R, MK, R>& m) {
  return runContT(m, [](const R& r) { return Applicative<MK>::pure(r); });
}

}  // namespace foundry::platform
