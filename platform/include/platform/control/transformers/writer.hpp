// platform/control/transformers/writer.hpp
//
// Computations that write a log of a monoid type W. The pair `std::pair<W, A>` (log first) is the
// plain one (tag `PairK<W>`). `WriterT<W, MK, A>` (lazy form) and `StrictWriterT<W, MK, A>`
// (strict form) are inner computations of (value, log); binds combine the logs of their two steps.
// `CPSWriterT<W, MK, A>` (continuation-passing form) threads the log written so far through every
// step and appends to it, running with constant C++ stack depth for any chain of binds.
//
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

namespace platform {

// ---- The pair computation ---------------------------------------------------------------------

template <class W>
struct PairK {
  template <class A>
  using of = std::pair<W, A>;
};
template <class W, class A>
struct KindOf<std::pair<W, A>> {
  using type = PairK<W>;
  using value = A;
};
template <class W>
struct Functor<PairK<W>> {
  template <class F, class A>
  static std::pair<W, ResultOf<F, A>> fmap(F&& f, const std::pair<W, A>& p) {
    return {p.first, f(p.second)};
  }
};
template <IsMonoid W>
struct Applicative<PairK<W>> {
  template <class A>
  static std::pair<W, std::decay_t<A>> pure(A&& a) {
    return {mempty<W>(), std::forward<A>(a)};
  }
};
template <IsMonoid W>
struct Monad<PairK<W>> {
  template <class A, class F>
  static auto bind(const std::pair<W, A>& m, F&& k) {
    auto next = k(m.second);
    return decltype(next){mappend(m.first, next.first), std::move(next.second)};
  }
};

// ---- WriterT and StrictWriterT ----------------------------------------------------------------

template <class W>
struct WriterTT;
template <class W>
struct StrictWriterTT;
template <class W>
struct CPSWriterTT;

// The lazy writer transformer.
template <class W, class MK, class A>
struct WriterT {
  Of<MK, std::pair<A, W>> run;
};
// The strict writer transformer.
template <class W, class MK, class A>
struct StrictWriterT {
  Of<MK, std::pair<A, W>> run;
};

namespace detail {

// The log operations of a writer tag K over an inner computation of (value, log).
template <class K, class W, class MK>
struct PairWriterOps {
  // Writes p's log and gives its value.
  template <class A>
  static auto writer(std::pair<A, W> p) {
    return Of<K, A>{Applicative<MK>::pure(std::move(p))};
  }
  static auto tell(W w) {
    return Of<K, Unit>{Applicative<MK>::pure(std::pair<Unit, W>(unit, std::move(w)))};
  }
  // m, giving its value with the log it wrote.
  template <class MA>
  static auto listen(const MA& m) {
    using A = ValueOf_t<MA>;
    return Of<K, std::pair<A, W>>{Functor<MK>::fmap(
        [](const std::pair<A, W>& p) { return std::pair<std::pair<A, W>, W>(p, p.second); },
        m.run)};
  }
  // m, which gives a value and a function; the function is applied to m's log.
  template <class MA>
  static auto pass(const MA& m) {
    using P = ValueOf_t<MA>;
    using A = typename P::first_type;
    return Of<K, A>{Functor<MK>::fmap(
        [](const std::pair<P, W>& p) {
          return std::pair<A, W>(p.first.first, p.first.second(p.second));
        },
        m.run)};
  }
  template <class G, class MA>
  static auto listens(G g, const MA& m) {
    using A = ValueOf_t<MA>;
    using B = std::decay_t<std::invoke_result_t<const G&, const W&>>;
    return Of<K, std::pair<A, B>>{Functor<MK>::fmap(
        [g = std::move(g)](const std::pair<A, W>& p) {
          return std::pair<std::pair<A, B>, W>({p.first, g(p.second)}, p.second);
        },
        m.run)};
  }
  template <class F, class MA>
  static auto censor(F f, const MA& m) {
    using A = ValueOf_t<MA>;
    return Of<K, A>{Functor<MK>::fmap(
        [f = std::move(f)](const std::pair<A, W>& p) {
          return std::pair<A, W>(p.first, f(p.second));
        },
        m.run)};
  }
};

template <class K, class W, class MK>
struct PairWriterMonad {
  template <class F, class MA>
  static auto fmap(F f, const MA& m) {
    using A = ValueOf_t<MA>;
    using B = ResultOf<F, A>;
    return Of<K, B>{Functor<MK>::fmap(
        [f = std::move(f)](const std::pair<A, W>& p) {
          return std::pair<B, W>(f(p.first), p.second);
        },
        m.run)};
  }
  template <class A>
  static auto pure(A&& a) {
    using B = std::decay_t<A>;
    return Of<K, B>{Applicative<MK>::pure(std::pair<B, W>(std::forward<A>(a), mempty<W>()))};
  }
  template <class MA, class F>
  static auto bind(const MA& m, F k) {
    using A = ValueOf_t<MA>;
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<MB>;
    return MB{Monad<MK>::bind(m.run, [k = std::move(k)](const std::pair<A, W>& p) {
      return Functor<MK>::fmap(
          [w = p.second](const std::pair<B, W>& q) {
            return std::pair<B, W>(q.first, mappend(w, q.second));
          },
          k(p.first).run);
    })};
  }
};

template <class TT, class W>
struct PairWriterTrans {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return Of<typename TT::template on<MK>, A>{
        Functor<MK>::fmap([](const A& a) { return std::pair<A, W>(a, mempty<W>()); }, m)};
  }
};

}  // namespace detail

template <class W, class MK>
struct WriterTK : detail::PairWriterOps<WriterTK<W, MK>, W, MK> {
  template <class A>
  using of = WriterT<W, MK, A>;
  using inner = MK;
  using trans = WriterTT<W>;
  using log_type = W;
};
template <class W, class MK>
struct StrictWriterTK : detail::PairWriterOps<StrictWriterTK<W, MK>, W, MK> {
  template <class A>
  using of = StrictWriterT<W, MK, A>;
  using inner = MK;
  using trans = StrictWriterTT<W>;
  using log_type = W;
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

template <class W, class MK>
struct Functor<WriterTK<W, MK>> : detail::PairWriterMonad<WriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Applicative<WriterTK<W, MK>> : detail::PairWriterMonad<WriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Monad<WriterTK<W, MK>> : detail::PairWriterMonad<WriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Functor<StrictWriterTK<W, MK>> : detail::PairWriterMonad<StrictWriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Applicative<StrictWriterTK<W, MK>> : detail::PairWriterMonad<StrictWriterTK<W, MK>, W, MK> {
};
template <class W, class MK>
struct Monad<StrictWriterTK<W, MK>> : detail::PairWriterMonad<StrictWriterTK<W, MK>, W, MK> {};
template <class W>
struct MonadTrans<WriterTT<W>> : detail::PairWriterTrans<WriterTT<W>, W> {};
template <class W>
struct MonadTrans<StrictWriterTT<W>> : detail::PairWriterTrans<StrictWriterTT<W>, W> {};

template <class W, class MK, class A>
const Of<MK, std::pair<A, W>>& runWriterT(const WriterT<W, MK, A>& m) {
  return m.run;
}
template <class W, class MK, class A>
const Of<MK, std::pair<A, W>>& runWriterT(const StrictWriterT<W, MK, A>& m) {
  return m.run;
}

// The computation whose inner computation is f of m's.
template <class F, class W, class MK, class A>
auto mapWriterT(F f, const WriterT<W, MK, A>& m) {
  using NB = std::decay_t<std::invoke_result_t<const F&, const Of<MK, std::pair<A, W>>&>>;
  using P = ValueOf_t<NB>;
  return WriterT<typename P::second_type, KindOf_t<NB>, typename P::first_type>{f(m.run)};
}
template <class F, class W, class MK, class A>
auto mapWriterT(F f, const StrictWriterT<W, MK, A>& m) {
  using NB = std::decay_t<std::invoke_result_t<const F&, const Of<MK, std::pair<A, W>>&>>;
  using P = ValueOf_t<NB>;
  return StrictWriterT<typename P::second_type, KindOf_t<NB>, typename P::first_type>{f(m.run)};
}

// ---- CPSWriterT -------------------------------------------------------------------------------

// The continuation-passing writer transformer.
template <class W, class MK, class A>
class CPSWriterT : public detail::threaded::Prog<W, MK, A> {
  using Prog = detail::threaded::Prog<W, MK, A>;

 public:
  using Prog::Prog;
  // The computation that maps the log so far w to f(w): an inner computation of (value, extended
  // log).
  template <class F>
    requires std::is_invocable_r_v<Of<MK, std::pair<A, W>>, const F&, const W&>
  explicit CPSWriterT(F f) : Prog(detail::threaded::primNode<A, W, MK>(std::move(f))) {}
};

template <class W, class MK, class A>
Of<MK, std::pair<A, W>> runWriterT(const CPSWriterT<W, MK, A>& m) {
  return detail::threaded::run<A, W, MK>(m.node(), mempty<W>());
}
// m run from the log so far w: an inner computation of (value, extended log).
template <class W, class MK, class A>
Of<MK, std::pair<A, W>> runWriterTFrom(const CPSWriterT<W, MK, A>& m, W w) {
  return detail::threaded::run<A, W, MK>(m.node(), std::move(w));
}

template <class W, class MK>
struct CPSWriterTK {
  template <class A>
  using of = CPSWriterT<W, MK, A>;
  using inner = MK;
  using trans = CPSWriterTT<W>;
  using log_type = W;

  // The computation that writes the log of an inner computation of (value, log).
  template <class A>
  static CPSWriterT<W, MK, A> writerT(Of<MK, std::pair<A, W>> m) {
    return CPSWriterT<W, MK, A>([m = std::move(m)](const W& w) {
      return Functor<MK>::fmap(
          [w](const std::pair<A, W>& p) { return appended(w, p.first, p.second); }, m);
    });
  }
  template <class A>
  static CPSWriterT<W, MK, A> writer(std::pair<A, W> p) {
    return CPSWriterT<W, MK, A>([p = std::move(p)](const W& w) {
      return Applicative<MK>::pure(appended(w, p.first, p.second));
    });
  }
  static CPSWriterT<W, MK, Unit> tell(W x) {
    return CPSWriterT<W, MK, Unit>(
        [x = std::move(x)](const W& w) { return Applicative<MK>::pure(appended(w, unit, x)); });
  }
  // m run from the empty log; gives its value and the log it wrote, which is appended.
  template <class A>
  static CPSWriterT<W, MK, std::pair<A, W>> listen(const CPSWriterT<W, MK, A>& m) {
    return CPSWriterT<W, MK, std::pair<A, W>>([m](const W& w) {
      return Functor<MK>::fmap(
          [w](const std::pair<A, W>& p) {
            return appended(w, std::pair<A, W>(p.first, p.second), p.second);
          },
          runWriterT(m));
    });
  }
  // m run from the empty log; the function it gives is applied to its log before it is appended.
  template <class P>
  static CPSWriterT<W, MK, typename P::first_type> pass(const CPSWriterT<W, MK, P>& m) {
    using A = typename P::first_type;
    return CPSWriterT<W, MK, A>([m](const W& w) {
      return Functor<MK>::fmap(
          [w](const std::pair<P, W>& p) {
            return appended(w, p.first.first, p.first.second(p.second));
          },
          runWriterT(m));
    });
  }
  template <class G, class A>
  static auto listens(G g, const CPSWriterT<W, MK, A>& m) {
    return Functor<CPSWriterTK>::fmap(
        [g = std::move(g)](const std::pair<A, W>& p) {
          return std::make_pair(p.first, g(p.second));
        },
        listen(m));
  }
  template <class F, class A>
  static CPSWriterT<W, MK, A> censor(F f, const CPSWriterT<W, MK, A>& m) {
    return pass(Functor<CPSWriterTK>::fmap(
        [f = std::move(f)](const A& a) { return std::pair<A, std::function<W(const W&)>>(a, f); },
        m));
  }

 private:
  // (value, so_far <> added), the combined log evaluated.
  template <class A>
  static std::pair<A, W> appended(const W& soFar, A a, const W& added) {
    W all = mappend(soFar, added);
    whnf(all);
    return std::pair<A, W>(std::move(a), std::move(all));
  }
};
template <class W>
struct CPSWriterTT {
  template <class MK>
  using on = CPSWriterTK<W, MK>;
};
template <class W, class MK, class A>
struct KindOf<CPSWriterT<W, MK, A>> {
  using type = CPSWriterTK<W, MK>;
  using value = A;
};
template <class W, class MK>
struct Functor<CPSWriterTK<W, MK>> : detail::threaded::ThreadedMonad<CPSWriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Applicative<CPSWriterTK<W, MK>>
    : detail::threaded::ThreadedMonad<CPSWriterTK<W, MK>, W, MK> {};
template <class W, class MK>
struct Monad<CPSWriterTK<W, MK>> : detail::threaded::ThreadedMonad<CPSWriterTK<W, MK>, W, MK> {};
template <class W>
struct MonadTrans<CPSWriterTT<W>> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    return CPSWriterT<W, MK, ValueOf_t<MA>>(detail::threaded::liftNode<W, MK, ValueOf_t<MA>>(m));
  }
};

// The computation whose inner computation of (value, log) is f of m's.
template <class F, class W, class MK, class A>
auto mapWriterT(F f, const CPSWriterT<W, MK, A>& m) {
  using NB = std::decay_t<std::invoke_result_t<const F&, Of<MK, std::pair<A, W>>>>;
  using P = ValueOf_t<NB>;
  return CPSWriterTK<W, KindOf_t<NB>>::template writerT<typename P::first_type>(f(runWriterT(m)));
}

// The log a writer computation writes.
template <class M>
  requires IsTransTag<KindOf_t<M>>
auto execWriterT(const M& m) {
  using MK = typename KindOf_t<M>::inner;
  return Functor<MK>::fmap([](const auto& p) { return p.second; }, runWriterT(m));
}

}  // namespace platform
