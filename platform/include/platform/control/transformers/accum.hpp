// platform/control/transformers/accum.hpp
//
// The accumulation transformer: a computation of `AccumT<W, MK, A>` maps the total accumulated so
// far (a monoid W) to an inner computation of (value, amount added). Binds show the second step
// the total grown by the first step's amount and add both amounts.
//
//   using K = platform::AccumTK<platform::String, platform::IdentityK>;
//   auto m = platform::then(K::add(U"ab"), K::look());
//   platform::runIdentity(platform::runAccumT(m, U"x"));      // (U"xab", U"ab")
//   platform::runIdentity(platform::execAccumT(K::add(U"c"), U""));   // U"c"
//
// Thread-safety: values are immutable and may be run from any number of threads at once.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/shared_function.hpp>

namespace platform {

template <class W>
struct AccumTT;

template <class W, class MK, class A>
class AccumT {
 public:
  using Out = Of<MK, std::pair<A, W>>;
  // The computation that maps the total so far w to f(w): an inner computation of (value, amount
  // added).
  template <class F>
    requires(!std::same_as<std::decay_t<F>, AccumT> &&
             std::is_invocable_r_v<Out, const std::decay_t<F>&, const W&>)
  explicit AccumT(F&& f) : f_(std::forward<F>(f)) {}
  Out operator()(const W& w) const { return f_(w); }

 private:
  SharedFunction<Out(const W&)> f_;
};

template <class W, class MK>
struct AccumTK {
  template <class A>
  using of = AccumT<W, MK, A>;
  using inner = MK;
  using trans = AccumTT<W>;
  using accum_type = W;
  // The total so far; adds nothing.
  static AccumT<W, MK, W> look() {
    return AccumT<W, MK, W>(
        [](const W& w) { return Applicative<MK>::pure(std::pair<W, W>(w, mempty<W>())); });
  }
  template <class G>
  static auto looks(G g) {
    using B = std::decay_t<std::invoke_result_t<const G&, const W&>>;
    return AccumT<W, MK, B>([g = std::move(g)](const W& w) {
      return Applicative<MK>::pure(std::pair<B, W>(g(w), mempty<W>()));
    });
  }
  // Adds x.
  static AccumT<W, MK, Unit> add(W x) {
    return AccumT<W, MK, Unit>([x = std::move(x)](const W&) {
      return Applicative<MK>::pure(std::pair<Unit, W>(unit, x));
    });
  }
  // f of the total: the first component is the value, the second is added.
  template <class F>
  static auto accum(F f) {
    using P = std::decay_t<std::invoke_result_t<const F&, const W&>>;
    using A = typename P::first_type;
    return AccumT<W, MK, A>(
        [f = std::move(f)](const W& w) { return Applicative<MK>::pure(std::pair<A, W>(f(w))); });
  }
};
template <class W>
struct AccumTT {
  template <class MK>
  using on = AccumTK<W, MK>;
};
template <class W, class MK, class A>
struct KindOf<AccumT<W, MK, A>> {
  using type = AccumTK<W, MK>;
  using value = A;
};

// Runs m from the total w: an inner computation of (value, amount added).
template <class W, class MK, class A>
Of<MK, std::pair<A, W>> runAccumT(const AccumT<W, MK, A>& m, const std::type_identity_t<W>& w) {
  return m(w);
}
template <class W, class MK, class A>
auto execAccumT(const AccumT<W, MK, A>& m, const std::type_identity_t<W>& w) {
  return Functor<MK>::fmap([](const std::pair<A, W>& p) { return p.second; }, m(w));
}
template <class W, class MK, class A>
auto evalAccumT(const AccumT<W, MK, A>& m, const std::type_identity_t<W>& w) {
  return Functor<MK>::fmap([](const std::pair<A, W>& p) { return p.first; }, m(w));
}

// The computation whose run from each total is f of m's.
template <class F, class W, class MK, class A>
auto mapAccumT(F f, const AccumT<W, MK, A>& m) {
  using NB = std::decay_t<std::invoke_result_t<const F&, Of<MK, std::pair<A, W>>>>;
  using P = ValueOf_t<NB>;
  return AccumT<W, KindOf_t<NB>, typename P::first_type>(
      [f = std::move(f), m](const W& w) { return f(m(w)); });
}

template <class W, class MK>
struct Functor<AccumTK<W, MK>> {
  template <class F, class A>
  static AccumT<W, MK, ResultOf<F, A>> fmap(F f, const AccumT<W, MK, A>& m) {
    using B = ResultOf<F, A>;
    return AccumT<W, MK, B>([f = std::move(f), m](const W& w) {
      return Functor<MK>::fmap(
          [f](const std::pair<A, W>& p) { return std::pair<B, W>(f(p.first), p.second); }, m(w));
    });
  }
};
template <class W, class MK>
struct Applicative<AccumTK<W, MK>> {
  template <class A>
  static AccumT<W, MK, std::decay_t<A>> pure(A&& a) {
    using B = std::decay_t<A>;
    return AccumT<W, MK, B>([a = std::forward<A>(a)](const W&) {
      return Applicative<MK>::pure(std::pair<B, W>(a, mempty<W>()));
    });
  }
};
template <class W, class MK>
struct Monad<AccumTK<W, MK>> {
  template <class A, class F>
  static auto bind(const AccumT<W, MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<MB>;
    return MB([m, k = SharedFunction<MB(const A&)>(std::move(k))](const W& w) {
      return Monad<MK>::bind(m(w), [k, w](const std::pair<A, W>& p) {
        return Functor<MK>::fmap(
            [added = p.second](const std::pair<B, W>& q) {
              return std::pair<B, W>(q.first, mappend(added, q.second));
            },
            k(p.first)(mappend(w, p.second)));
      });
    });
  }
};
template <class W>
struct MonadTrans<AccumTT<W>> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return AccumT<W, MK, A>([m](const W&) {
      return Functor<MK>::fmap([](const A& a) { return std::pair<A, W>(a, mempty<W>()); }, m);
    });
  }
};

}  // namespace platform
