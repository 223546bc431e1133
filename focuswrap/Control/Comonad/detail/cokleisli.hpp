// Control.Comonad: co-Kleisli arrows and their category, arrow, functor, applicative and monad
// implementations, for Control/Comonad.hpp; not to be included directly.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include <platform/core/arrow.hpp>
#include <platform/core/base.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/shared_function.hpp>

#include "Control/Comonad/detail/core.hpp"

namespace foundry {
namespace control_comonad {

// The arrow of the comonad WK from A to B: a function that reads a whole structure of A values
// and gives a B. Running it on a structure is calling it.
template <class WK, class A, class B>
struct Cokleisli {
  platform::SharedFunction<B(const platform::Of<WK, A>&)> runCokleisli;
  B operator()(const platform::Of<WK, A>& w) const { return runCokleisli(w); }
};

// The function of the arrow.
template <class WK, class A, class B>
platform::SharedFunction<B(const platform::Of<WK, A>&)> runCokleisli(const Cokleisli<WK, A, B>& k) {
  return k.runCokleisli;
}

// Tags: arrows from A as a constructor of their result, and arrows as a constructor of two.
template <class WK, class A>
struct CokleisliK {
  template <class B>
  using of = Cokleisli<WK, A, B>;
};
template <class WK>
struct CokleisliK2 {
  template <class A, class B>
  using of = Cokleisli<WK, A, B>;
};

namespace detail {
// One run of `loop` f on a structure of B values: f runs on the structure pairing each value with
// the second output component fed back from its own position, deferred.
template <class WK, class B, class C, class D>
struct CokleisliLoop {
  Cokleisli<WK, std::pair<B, D>, std::pair<C, D>> f;

  std::pair<C, D> run(const platform::Of<WK, B>& wb) const {
    CokleisliLoop self = *this;
    auto fed = control_comonad::extend([self](const platform::Of<WK, B>& v) { return self.fedBack(v); }, wb);
    auto pairing =
        platform::Functor<WK>::fmap([](const B& b) { return [b](const D& d) { return std::pair<B, D>(b, d); }; }, wb);
    return f(control_comonad::apW(pairing, fed));
  }
  // The second output component at v's position, computed once when first examined.
  D fedBack(const platform::Of<WK, B>& v) const {
    auto value = std::make_shared<platform::Lazy<D>>([self = *this, v] { return self.run(v).second; });
    Getter<D> get([value]() -> std::shared_ptr<const D> {
      const D& d = value->force();
      return std::shared_ptr<const D>(value, &d);
    });
    return Knot<D>::standIn(Reach<D>{get, get});
  }
};
}  // namespace detail

}  // namespace control_comonad

namespace platform {

template <class WK, class A, class B>
struct KindOf<control_comonad::Cokleisli<WK, A, B>> {
  using type = control_comonad::CokleisliK<WK, A>;
  using value = B;
};
template <class WK, class A, class B>
struct KindOf2<control_comonad::Cokleisli<WK, A, B>> {
  using type = control_comonad::CokleisliK2<WK>;
  using first = A;
  using second = B;
};

// ---- Over the result type: nothing needed of the comonad ---------------------------------------

template <class WK, class A>
struct Functor<control_comonad::CokleisliK<WK, A>> {
  template <class H, class B>
  static control_comonad::Cokleisli<WK, A, ResultOf<H, B>> fmap(H h, const control_comonad::Cokleisli<WK, A, B>& k) {
    return {[h = std::move(h), k](const Of<WK, A>& w) { return h(k(w)); }};
  }
  // Neither k nor the structure is examined.
  template <class X, class B>
  static control_comonad::Cokleisli<WK, A, X> replace(const X& x, const control_comonad::Cokleisli<WK, A, B>&) {
    return {[x](const Of<WK, A>&) { return x; }};
  }
};
template <class WK, class A>
struct Applicative<control_comonad::CokleisliK<WK, A>> {
  template <class X>
  static control_comonad::Cokleisli<WK, A, std::decay_t<X>> pure(X&& x) {
    return {[x = std::decay_t<X>(std::forward<X>(x))](const Of<WK, A>&) { return x; }};
  }
  template <class F, class B>
  static control_comonad::Cokleisli<WK, A, ResultOf<F, B>> ap(const control_comonad::Cokleisli<WK, A, F>& kf,
                                                             const control_comonad::Cokleisli<WK, A, B>& kx) {
    return {[kf, kx](const Of<WK, A>& w) {
      F f = kf(w);
      return f(kx(w));
    }};
  }
  template <class H, class B, class C>
  static control_comonad::Cokleisli<WK, A, ResultOf<H, B, C>> liftA2(H h, const control_comonad::Cokleisli<WK, A, B>& kx,
                                                                    const control_comonad::Cokleisli<WK, A, C>& ky) {
    return {[h = std::move(h), kx, ky](const Of<WK, A>& w) {
      B x = kx(w);
      return h(x, ky(w));
    }};
  }
  // The discarded arrow is never run.
  template <class B, class C>
  static control_comonad::Cokleisli<WK, A, C> then(const control_comonad::Cokleisli<WK, A, B>&,
                                                   const control_comonad::Cokleisli<WK, A, C>& ky) {
    return ky;
  }
  template <class B, class C>
  static control_comonad::Cokleisli<WK, A, B> thenLeft(const control_comonad::Cokleisli<WK, A, B>& kx,
                                                       const control_comonad::Cokleisli<WK, A, C>&) {
    return kx;
  }
};
template <class WK, class A>
struct Monad<control_comonad::CokleisliK<WK, A>> {
  // The arrow f gives for k's result, run on the same structure.
  template <class B, class F>
  static auto bind(const control_comonad::Cokleisli<WK, A, B>& k, F f) {
    using KC = std::decay_t<std::invoke_result_t<F&, const B&>>;
    return KC{[k, f = std::move(f)](const Of<WK, A>& w) { return f(k(w))(w); }};
  }
  template <class B, class C>
  static control_comonad::Cokleisli<WK, A, C> then(const control_comonad::Cokleisli<WK, A, B>&,
                                                   const control_comonad::Cokleisli<WK, A, C>& ky) {
    return ky;
  }
};

// ---- Category and arrows: through the comonad --------------------------------------------------

template <class WK>
  requires control_comonad::IsComonad<WK>
struct Category<control_comonad::CokleisliK2<WK>> {
  template <class A>
  static control_comonad::Cokleisli<WK, A, A> id() {
    return {[](const Of<WK, A>& w) { return control_comonad::extract(w); }};
  }
  // f run on the `extend` of g over the structure.
  template <class A, class B, class C>
  static control_comonad::Cokleisli<WK, A, C> compose(const control_comonad::Cokleisli<WK, B, C>& f,
                                                      const control_comonad::Cokleisli<WK, A, B>& g) {
    return {[f, g](const Of<WK, A>& w) { return f(control_comonad::extend(g, w)); }};
  }
};

template <class WK>
  requires control_comonad::IsComonad<WK>
struct Arrow<control_comonad::CokleisliK2<WK>> {
  template <class A, class H>
  static control_comonad::Cokleisli<WK, A, ResultOf<H, A>> arr(H h) {
    return {[h = std::move(h)](const Of<WK, A>& w) { return h(control_comonad::extract(w)); }};
  }
  // On a structure of pairs: f on the first components, g on the second.
  template <class B, class C, class B2, class C2>
  static control_comonad::Cokleisli<WK, std::pair<B, B2>, std::pair<C, C2>> split(
      const control_comonad::Cokleisli<WK, B, C>& f, const control_comonad::Cokleisli<WK, B2, C2>& g) {
    return {[f, g](const Of<WK, std::pair<B, B2>>& w) {
      C c = f(Functor<WK>::fmap([](const std::pair<B, B2>& p) { return p.first; }, w));
      return std::pair<C, C2>(std::move(c), g(Functor<WK>::fmap([](const std::pair<B, B2>& p) { return p.second; }, w)));
    }};
  }
  template <class D, class B, class C>
  static control_comonad::Cokleisli<WK, std::pair<B, D>, std::pair<C, D>> first(
      const control_comonad::Cokleisli<WK, B, C>& f) {
    return split(f, Category<control_comonad::CokleisliK2<WK>>::template id<D>());
  }
  template <class D, class B, class C>
  static control_comonad::Cokleisli<WK, std::pair<D, B>, std::pair<D, C>> second(
      const control_comonad::Cokleisli<WK, B, C>& f) {
    return split(Category<control_comonad::CokleisliK2<WK>>::template id<D>(), f);
  }
  // Both arrows on the same structure: the plain functions' fan-out; nothing is re-centred.
  template <class B, class C, class C2>
  static control_comonad::Cokleisli<WK, B, std::pair<C, C2>> fanout(const control_comonad::Cokleisli<WK, B, C>& f,
                                                                    const control_comonad::Cokleisli<WK, B, C2>& g) {
    using W = const Of<WK, B>&;
    return {platform::fanout(std::function<C(W)>(f.runCokleisli), std::function<C2(W)>(g.runCokleisli))};
  }
};

template <class WK>
  requires control_comonad::IsComonad<WK>
struct ArrowApply<control_comonad::CokleisliK2<WK>> {
  // The current pair's arrow run on the structure of the pairs' second components.
  template <class B, class C>
  static control_comonad::Cokleisli<WK, std::pair<control_comonad::Cokleisli<WK, B, C>, B>, C> app() {
    using P = std::pair<control_comonad::Cokleisli<WK, B, C>, B>;
    return {[](const Of<WK, P>& w) {
      P current = control_comonad::extract(w);
      return current.first(Functor<WK>::fmap([](const P& p) { return p.second; }, w));
    }};
  }
};

template <class WK>
  requires control_comonad::IsComonad<WK>
struct ArrowChoice<control_comonad::CokleisliK2<WK>> {
  template <class D, class B, class C>
  static auto left(const control_comonad::Cokleisli<WK, B, C>& f) {
    return platform::leftApp<D>(f);
  }
  template <class D, class B, class C>
  static auto right(const control_comonad::Cokleisli<WK, B, C>& f) {
    return splitEither(Category<control_comonad::CokleisliK2<WK>>::template id<D>(), f);
  }
  // left f, the side swap, left g and the side swap, each run on the extend of those before.
  template <class B, class C, class B2, class C2>
  static control_comonad::Cokleisli<WK, Either<B, B2>, Either<C, C2>> splitEither(
      const control_comonad::Cokleisli<WK, B, C>& f, const control_comonad::Cokleisli<WK, B2, C2>& g) {
    using Cat = Category<control_comonad::CokleisliK2<WK>>;
    using Arr = Arrow<control_comonad::CokleisliK2<WK>>;
    auto swapCB2 = Arr::template arr<Either<C, B2>>(swapSides<C, B2>);
    auto swapC2C = Arr::template arr<Either<C2, C>>(swapSides<C2, C>);
    return Cat::compose(swapC2C, Cat::compose(left<C>(g), Cat::compose(swapCB2, left<B2>(f))));
  }
  template <class B, class C, class B2>
  static control_comonad::Cokleisli<WK, Either<B, B2>, C> fanin(const control_comonad::Cokleisli<WK, B, C>& f,
                                                               const control_comonad::Cokleisli<WK, B2, C>& g) {
    auto untag = Arrow<control_comonad::CokleisliK2<WK>>::template arr<Either<C, C>>(
        [](const Either<C, C>& e) { return e.isLeft() ? e.fromLeft() : e.fromRight(); });
    return Category<control_comonad::CokleisliK2<WK>>::compose(untag, splitEither(f, g));
  }

 private:
  template <class X, class Y>
  static Either<Y, X> swapSides(const Either<X, Y>& e) {
    if (e.isLeft()) return Right(e.fromLeft());
    return Left(e.fromRight());
  }
};


// The second output component fed back into the second input component, position by position
// (the fixed point of `extend` of one step, as `wfix`); D is deferred (it has a `Knot`).
template <class WK>
  requires control_comonad::IsComonadApply<WK>
struct ArrowLoop<control_comonad::CokleisliK2<WK>> {
  template <class B, class D, class C>
    requires control_comonad::HasKnot<D>
  static control_comonad::Cokleisli<WK, B, C> loop(
      const control_comonad::Cokleisli<WK, std::pair<B, D>, std::pair<C, D>>& f) {
    control_comonad::detail::CokleisliLoop<WK, B, C, D> step{f};
    return {[step](const Of<WK, B>& w) { return step.run(w).first; }};
  }
};

}  // namespace platform
}  // namespace foundry
