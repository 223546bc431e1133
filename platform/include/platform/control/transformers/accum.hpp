// platform/control/transformers/accum.hpp
//
// The accumulation transformer: a computation of `AccumT<W, MK, A>` maps the total accumulated so
// far (a monoid W) to an inner computation of (value, amount added). Binds show the second step
// the total grown by the first step's amount and add both amounts. It runs on the threading
// engine, which carries the total and the amount added so far through every step, so a chain of
// binds of any length runs with constant C++ stack depth.
//
//   namespace platform = foundry::platform;
//   using K = platform::AccumTK<platform::String, platform::IdentityK>;
//   auto m = platform::then(K::add(U"ab"), K::look());
//   platform::runIdentity(platform::runAccumT(m, U"x"));      // (U"xab", U"ab")
//   platform::runIdentity(platform::execAccumT(K::add(U"c"), U""));   // U"c"
//
// Thread-safety: values are immutable and may be run from any number of threads at once.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::platform {

template <class W>
struct AccumTT;

namespace detail {
// What the engine threads through an accumulating computation: the total so far and the amount
// this run has added.
template <class W>
struct AccumContext {
  W total;
  W added;
};
// The context after adding w.
template <class W>
AccumContext<W> addedTo(const AccumContext<W>& c, const W& w) {
  return AccumContext<W>{mappend(c.total, w), mappend(c.added, w)};
}
}  // namespace detail

template <class W, class MK, class A>
class AccumT : public detail::threaded::Threaded<detail::AccumContext<W>, MK, A> {
  using Ctx = detail::AccumContext<W>;
  using Base = detail::threaded::Threaded<Ctx, MK, A>;

 public:
  using Base::Base;
  // The computation that maps the total so far w to f(w): an inner computation of (value, amount
  // added).
  template <class F>
    requires std::is_invocable_r_v<Of<MK, std::pair<A, W>>, const F&, const W&>
  explicit AccumT(F f)
      : Base(detail::threaded::primNode<A, Ctx, MK>([f = std::move(f)](const Ctx& c) {
          return Functor<MK>::fmap(
              [c](const std::pair<A, W>& p) {
                return std::pair<A, Ctx>(p.first, detail::addedTo(c, p.second));
              },
              f(c.total));
        })) {}
};

template <class W, class MK>
struct AccumTK {
  template <class A>
  using of = AccumT<W, MK, A>;
  using inner = MK;
  using trans = AccumTT<W>;
  using accum_type = W;
  using Ctx = detail::AccumContext<W>;
  // The total so far; adds nothing.
  static AccumT<W, MK, W> look() {
    return update<W>([](const Ctx& c) { return std::pair<W, Ctx>(c.total, c); });
  }
  template <class G>
  static auto looks(G g) {
    using B = std::decay_t<std::invoke_result_t<const G&, const W&>>;
    return update<B>([g = std::move(g)](const Ctx& c) { return std::pair<B, Ctx>(g(c.total), c); });
  }
  // Adds x.
  static AccumT<W, MK, Unit> add(W x) {
    return update<Unit>([x = std::move(x)](const Ctx& c) {
      return std::pair<Unit, Ctx>(unit, detail::addedTo(c, x));
    });
  }
  // f of the total: the first component is the value, the second is added.
  template <class F>
  static auto accum(F f) {
    using P = std::decay_t<std::invoke_result_t<const F&, const W&>>;
    using A = typename P::first_type;
    return update<A>([f = std::move(f)](const Ctx& c) {
      P p = f(c.total);
      return std::pair<A, Ctx>(std::move(p.first), detail::addedTo(c, p.second));
    });
  }

 private:
  template <class A, class F>
  static AccumT<W, MK, A> update(F f) {
    return AccumT<W, MK, A>(detail::threaded::contextNode<A, Ctx, MK>(std::move(f)));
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
  using Ctx = detail::AccumContext<W>;
  return Functor<MK>::fmap(
      [](const std::pair<A, Ctx>& p) { return std::pair<A, W>(p.first, p.second.added); },
      detail::threaded::run<A, Ctx, MK>(m.node(), Ctx{w, mempty<W>()}));
}
template <class W, class MK, class A>
auto execAccumT(const AccumT<W, MK, A>& m, const std::type_identity_t<W>& w) {
  return Functor<MK>::fmap([](const std::pair<A, W>& p) { return p.second; }, runAccumT(m, w));
}
template <class W, class MK, class A>
auto evalAccumT(const AccumT<W, MK, A>& m, const std::type_identity_t<W>& w) {
  return Functor<MK>::fmap([](const std::pair<A, W>& p) { return p.first; }, runAccumT(m, w));
}

// The computation whose run from each total is f of m's.
template <class F, class W, class MK, class A>
auto mapAccumT(F f, const AccumT<W, MK, A>& m) {
  using Mapped = std::decay_t<std::invoke_result_t<const F&, Of<MK, std::pair<A, W>>>>;
  using P = ValueOf_t<Mapped>;
  return AccumT<W, KindOf_t<Mapped>, typename P::first_type>(
      [f = std::move(f), m](const W& w) { return f(runAccumT(m, w)); });
}

template <class W, class MK>
struct Functor<AccumTK<W, MK>>
    : detail::threaded::ThreadedMonad<AccumTK<W, MK>, detail::AccumContext<W>, MK> {};
template <class W, class MK>
struct Applicative<AccumTK<W, MK>>
    : detail::threaded::ThreadedMonad<AccumTK<W, MK>, detail::AccumContext<W>, MK> {};
template <class W, class MK>
struct Monad<AccumTK<W, MK>>
    : detail::threaded::ThreadedMonad<AccumTK<W, MK>, detail::AccumContext<W>, MK> {};
template <class W>
struct MonadTrans<AccumTT<W>> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return AccumT<W, MK, A>(detail::threaded::liftNode<detail::AccumContext<W>, MK, A>(m));
  }
};

}  // namespace foundry::platform
