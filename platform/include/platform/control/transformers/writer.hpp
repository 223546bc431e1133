// platform/control/transformers/writer.hpp
//
// Computations that write a log of a monoid type W: `WriterT<W, MK, A>` (lazy form),
// `StrictWriterT<W, MK, A>` (strict form) and `CPSWriterT<W, MK, A>` (continuation-passing form).
// Each is a computation of the inner MK giving its value and the log it wrote; all three thread
// the log written so far through every step and append to it, so a chain of binds of any length
// runs with constant C++ stack depth. They are separate types so that every interface has one
// implementation per form; on plain C++ values they behave alike. The plain pair computation
// (`PairK<W>`, log first) is in core/monad.hpp.
//
//   namespace platform = foundry::platform;
//   using K = platform::CPSWriterTK<platform::String, platform::IdentityK>;
//   auto m = platform::then(K::tell(U"ab"), K::tell(U"c"));
//   platform::runIdentity(platform::execWriterT(m));                         // U"abc"
//   using L = platform::WriterTK<platform::String, platform::IdentityK>;
//   platform::runIdentity(platform::runWriterT(L::listen(L::tell(U"x"))));   // ((unit, U"x"), U"x")
//
// Thread-safety: values are immutable and may be run from any number of threads at once.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::platform {

template <class W>
struct WriterTT;
template <class W>
struct StrictWriterTT;
template <class W>
struct CPSWriterTT;
template <class W, class MK>
struct WriterTK;
template <class W, class MK>
struct StrictWriterTK;
template <class W, class MK>
struct CPSWriterTK;

// The lazy writer transformer.
template <class W, class MK, class A>
class WriterT : public detail::threaded::Threaded<W, MK, A> {
  using Base = detail::threaded::Threaded<W, MK, A>;

 public:
  using Base::Base;
  // The computation that writes the log of m, an inner computation of (value, log).
  explicit WriterT(Of<MK, std::pair<A, W>> m)
      : Base(WriterTK<W, MK>::template writerT<A>(std::move(m)).node()) {}
};
// The strict writer transformer.
template <class W, class MK, class A>
class StrictWriterT : public detail::threaded::Threaded<W, MK, A> {
  using Base = detail::threaded::Threaded<W, MK, A>;

 public:
  using Base::Base;
  explicit StrictWriterT(Of<MK, std::pair<A, W>> m)
      : Base(StrictWriterTK<W, MK>::template writerT<A>(std::move(m)).node()) {}
};
// The continuation-passing writer transformer.
template <class W, class MK, class A>
class CPSWriterT : public detail::threaded::Threaded<W, MK, A> {
  using Base = detail::threaded::Threaded<W, MK, A>;

 public:
  using Base::Base;
  // The computation that maps the log so far w to f(w): an inner computation of (value, extended
  // log).
  template <class F>
    requires(!std::same_as<F, Of<MK, std::pair<A, W>>> &&
             std::is_invocable_r_v<Of<MK, std::pair<A, W>>, const F&, const W&>)
  explicit CPSWriterT(F f)
      : Base(CPSWriterTK<W, MK>::template writerTFrom<A>(std::move(f)).node()) {}
  // The computation that writes the log of m, an inner computation of (value, log).
  explicit CPSWriterT(Of<MK, std::pair<A, W>> m)
      : Base(CPSWriterTK<W, MK>::template writerT<A>(std::move(m)).node()) {}
};

namespace detail {

template <class K>
inline constexpr bool isWriterTag = false;
template <class W, class MK>
inline constexpr bool isWriterTag<WriterTK<W, MK>> = true;
template <class W, class MK>
inline constexpr bool isWriterTag<StrictWriterTK<W, MK>> = true;
template <class W, class MK>
inline constexpr bool isWriterTag<CPSWriterTK<W, MK>> = true;

// (value, so_far <> added); the continuation-passing form evaluates the combined log.
template <bool Evaluate, class W, class A>
std::pair<A, W> appended(const W& soFar, A a, const W& added) {
  W all = mappend(soFar, added);
  if constexpr (Evaluate) whnf(all);
  return std::pair<A, W>(std::move(a), std::move(all));
}

}  // namespace detail

// A computation of one of the writer transformers.
template <class M>
concept IsWriterTComputation = detail::isWriterTag<KindOf_t<M>>;

// Runs m from the empty log: an inner computation of (value, log).
template <IsWriterTComputation M>
auto runWriterT(const M& m) {
  using K = KindOf_t<M>;
  using W = typename K::log_type;
  return detail::threaded::run<ValueOf_t<M>, W, typename K::inner>(m.node(), mempty<W>());
}
// Runs m from the log so far w: an inner computation of (value, extended log).
template <IsWriterTComputation M>
auto runWriterTFrom(const M& m, typename KindOf_t<M>::log_type w) {
  using K = KindOf_t<M>;
  return detail::threaded::run<ValueOf_t<M>, typename K::log_type, typename K::inner>(m.node(),
                                                                                      std::move(w));
}

namespace detail {

// The log operations of the writer tag K (log W over MK); Evaluate: the combined log is evaluated
// at each step (the continuation-passing form).
template <class K, class W, class MK, bool Evaluate>
struct LogOps {
  using log_type = W;

  // The computation that maps the log so far w to f(w): an inner computation of (value, extended
  // log).
  template <class A, class F>
  static auto writerTFrom(F f) {
    return Of<K, A>(threaded::primNode<A, W, MK>(std::move(f)));
  }
  // The computation that writes the log of an inner computation of (value, log).
  template <class A>
  static auto writerT(Of<MK, std::pair<A, W>> m) {
    return Of<K, A>(threaded::primNode<A, W, MK>([m = std::move(m)](const W& w) {
      return Functor<MK>::fmap(
          [w](const std::pair<A, W>& p) { return appended<Evaluate>(w, p.first, p.second); }, m);
    }));
  }
  // Writes p's log and gives its value.
  template <class A>
  static auto writer(std::pair<A, W> p) {
    return Of<K, A>(threaded::contextNode<A, W, MK>(
        [p = std::move(p)](const W& w) { return appended<Evaluate>(w, p.first, p.second); }));
  }
  static auto tell(W x) {
    return Of<K, Unit>(threaded::contextNode<Unit, W, MK>(
        [x = std::move(x)](const W& w) { return appended<Evaluate>(w, unit, x); }));
  }
  // m run from the empty log; gives its value and the log it wrote, which is appended.
  template <class M>
  static auto listen(const M& m) {
    using A = ValueOf_t<M>;
    using B = std::pair<A, W>;
    return Of<K, B>(threaded::primNode<B, W, MK>([m](const W& w) {
      return Functor<MK>::fmap(
          [w](const std::pair<A, W>& p) {
            return appended<Evaluate>(w, B(p.first, p.second), p.second);
          },
          runWriterT(m));
    }));
  }
  // m run from the empty log; the function it gives is applied to its log before it is appended.
  template <class M>
  static auto pass(const M& m) {
    using P = ValueOf_t<M>;
    using A = typename P::first_type;
    return Of<K, A>(threaded::primNode<A, W, MK>([m](const W& w) {
      return Functor<MK>::fmap(
          [w](const std::pair<P, W>& p) {
            return appended<Evaluate>(w, p.first.first, p.first.second(p.second));
          },
          runWriterT(m));
    }));
  }
  template <class G, class M>
  static auto listens(G g, const M& m) {
    using A = ValueOf_t<M>;
    return threaded::ThreadedMonad<K, W, MK>::fmap(
        [g = std::move(g)](const std::pair<A, W>& p) {
          return std::make_pair(p.first, g(p.second));
        },
        listen(m));
  }
  template <class F, class M>
  static auto censor(F f, const M& m) {
    using A = ValueOf_t<M>;
    return pass(threaded::ThreadedMonad<K, W, MK>::fmap(
        [f = std::move(f)](const A& a) { return std::pair<A, std::function<W(const W&)>>(a, f); },
        m));
  }
};

template <class TT, class W>
struct WriterTrans {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    return Of<typename TT::template on<MK>, ValueOf_t<MA>>(
        threaded::liftNode<W, MK, ValueOf_t<MA>>(m));
  }
};

}  // namespace detail

template <class W, class MK>
struct WriterTK : detail::LogOps<WriterTK<W, MK>, W, MK, false> {
  template <class A>
  using of = WriterT<W, MK, A>;
  using inner = MK;
  using trans = WriterTT<W>;
};
template <class W, class MK>
struct StrictWriterTK : detail::LogOps<StrictWriterTK<W, MK>, W, MK, false> {
  template <class A>
  using of = StrictWriterT<W, MK, A>;
  using inner = MK;
  using trans = StrictWriterTT<W>;
};
template <class W, class MK>
struct CPSWriterTK : detail::LogOps<CPSWriterTK<W, MK>, W, MK, true> {
  template <class A>
  using of = CPSWriterT<W, MK, A>;
  using inner = MK;
  using trans = CPSWriterTT<W>;
};
template <class W>
struct WriterTT {
  template <class MK>
  using on = WriterTK<W, MK>;
};
template <class W>
struct StrictWriterTT {
  template <class MK>
  using on = StrictWriterTK<W, MK>;
};
template <class W>
struct CPSWriterTT {
  template <class MK>
  using on = CPSWriterTK<W, MK>;
};
template <class W, class MK, class A>
struct KindOf<WriterT<W, MK, A>> {
  using type = WriterTK<W, MK>;
  using value = A;
};
template <class W, class MK, class A>
struct KindOf<StrictWriterT<W, MK, A>> {
  using type = StrictWriterTK<W, MK>;
  using value = A;
};
template <class W, class MK, class A>
struct KindOf<CPSWriterT<W, MK, A>> {
  using type = CPSWriterTK<W, MK>;
  using value = A;
};

template <class W, class MK>
struct Functor<WriterTK<W, MK>> : detail::threaded::ThreadedMonad<WriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Applicative<WriterTK<W, MK>> : detail::threaded::ThreadedMonad<WriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Monad<WriterTK<W, MK>> : detail::threaded::ThreadedMonad<WriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Functor<StrictWriterTK<W, MK>>
    : detail::threaded::ThreadedMonad<StrictWriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Applicative<StrictWriterTK<W, MK>>
    : detail::threaded::ThreadedMonad<StrictWriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Monad<StrictWriterTK<W, MK>>
    : detail::threaded::ThreadedMonad<StrictWriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Functor<CPSWriterTK<W, MK>> : detail::threaded::ThreadedMonad<CPSWriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Applicative<CPSWriterTK<W, MK>>
    : detail::threaded::ThreadedMonad<CPSWriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Monad<CPSWriterTK<W, MK>> : detail::threaded::ThreadedMonad<CPSWriterTK<W, MK>, W, MK> {};
template <class W>
struct MonadTrans<WriterTT<W>> : detail::WriterTrans<WriterTT<W>, W> {};
template <class W>
struct MonadTrans<StrictWriterTT<W>> : detail::WriterTrans<StrictWriterTT<W>, W> {};
template <class W>
struct MonadTrans<CPSWriterTT<W>> : detail::WriterTrans<CPSWriterTT<W>, W> {};

// The computation (of m's form) whose inner computation of (value, log) is f of m's.
template <class F, IsWriterTComputation M>
auto mapWriterT(F f, const M& m) {
  using K = KindOf_t<M>;
  using Mapped = std::decay_t<std::invoke_result_t<const F&, decltype(runWriterT(m))>>;
  using NK = typename K::trans::template on<KindOf_t<Mapped>>;
  return NK::template writerT<typename ValueOf_t<Mapped>::first_type>(f(runWriterT(m)));
}

// The log a writer computation writes.
template <IsWriterTComputation M>
auto execWriterT(const M& m) {
  using MK = typename KindOf_t<M>::inner;
  return Functor<MK>::fmap([](const auto& p) { return p.second; }, runWriterT(m));
}

}  // namespace foundry::platform
