// Data.Equivalence.Monad
//
// Equivalence classes inside a computation: the interface `MonadEquiv` (thirteen operations on
// classes, with defaults), the transformer `EquivT`, which carries one union-find store
// (Data.Equivalence.STT) through a computation of an inner tag MK, and its runners.
//
//   namespace dem = foundry::data_equivalence_monad;
//   namespace platform = foundry::platform;
//   auto join = [](std::vector<int> a, const std::vector<int>& b) {
//     a.insert(a.end(), b.begin(), b.end());
//     return a; };
//   auto classesOf = dem::runEquivM<int>([](int x) { return std::vector<int>{x}; }, join,
//       [](auto k) { using K = decltype(k);
//         return platform::then(dem::equate<K>(1, 2), dem::classDesc<K>(2)); });
//   classesOf.force();                                                  // {1, 2}
//
// The computation given to a runner is a generic callable: it receives the tag value
// `EquivTK<S, D, V, MK>{}` of a state thread S of the run's own and returns an `EquivT` of it; the
// store and its handles belong to that run. Store operations run when the computation runs them,
// inside its binds, never when an `EquivT` value is built: over lazy `StateT` or `WriterT` they run
// when those run. Descriptors come as `platform::Lazy<D>`, computed when forced.
//
// `EquivT` passes the reader, state, writer and error interfaces of MK through (the store never
// answers them; `catchError` keeps what the failed part changed in the store), and `MonadEquiv`
// is passed through `ReaderT`, lazy `StateT`, `ExceptT` and lazy `WriterT`. `fail` raises
// ErrorCall with its message, whatever MK is. Chains of binds run in constant stack.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/st.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>

#include "Control/Monad/Error/Class.hpp"
#include "Control/Monad/Reader/Class.hpp"
#include "Control/Monad/State/Class.hpp"
#include "Control/Monad/Writer/Class.hpp"
#include "Data/Equivalence/STT.hpp"

namespace foundry {
namespace data_equivalence_monad {

using data_equivalence_stt::Class;
using data_equivalence_stt::Equiv;

// ---- The interface ----------------------------------------------------------------------------

// `MonadEquiv<K>`: `class_type` (c), `value_type` (v), `desc_type` (d) and the operations
// `equivalent`, `classDesc`, `equateAll`, `equate`, `removeClass`, `getClass`, `combineAll`,
// `combine`, `same` (`===`), `desc`, `remove`, `values`, `classes`; `equate` and `combine` may be
// left out (their defaults go through `equateAll` and `combineAll`).
template <class K>
struct MonadEquiv;

template <class K>
concept IsMonadEquiv = requires {
  sizeof(MonadEquiv<K>);
  typename MonadEquiv<K>::class_type;
  typename MonadEquiv<K>::value_type;
  typename MonadEquiv<K>::desc_type;
} && platform::IsMonad<K>;

template <class K>
using ClassOf = typename MonadEquiv<K>::class_type;
template <class K>
using ValueOf = typename MonadEquiv<K>::value_type;

template <IsMonadEquiv K>
auto equivalent(const ValueOf<K>& x, const ValueOf<K>& y) {
  return MonadEquiv<K>::equivalent(x, y);
}
template <IsMonadEquiv K>
auto classDesc(const ValueOf<K>& x) {
  return MonadEquiv<K>::classDesc(x);
}
template <IsMonadEquiv K>
auto equateAll(std::vector<ValueOf<K>> xs) {
  return MonadEquiv<K>::equateAll(std::move(xs));
}
// Default: `equateAll` of [x, y].
template <IsMonadEquiv K>
auto equate(const ValueOf<K>& x, const ValueOf<K>& y) {
  if constexpr (requires { MonadEquiv<K>::equate(x, y); }) {
    return MonadEquiv<K>::equate(x, y);
  } else {
    return MonadEquiv<K>::equateAll(std::vector<ValueOf<K>>{x, y});
  }
}
template <IsMonadEquiv K>
auto removeClass(const ValueOf<K>& x) {
  return MonadEquiv<K>::removeClass(x);
}
template <IsMonadEquiv K>
auto getClass(const ValueOf<K>& x) {
  return MonadEquiv<K>::getClass(x);
}
template <IsMonadEquiv K>
auto combineAll(std::vector<ClassOf<K>> hs) {
  return MonadEquiv<K>::combineAll(std::move(hs));
}
// Default: `combineAll` of [x, y], then x.
template <IsMonadEquiv K>
auto combine(const ClassOf<K>& x, const ClassOf<K>& y) {
  if constexpr (requires { MonadEquiv<K>::combine(x, y); }) {
    return MonadEquiv<K>::combine(x, y);
  } else {
    return platform::then(MonadEquiv<K>::combineAll(std::vector<ClassOf<K>>{x, y}),
                          platform::pure<K>(x));
  }
}
// `===`.
template <IsMonadEquiv K>
auto same(const ClassOf<K>& x, const ClassOf<K>& y) {
  return MonadEquiv<K>::same(x, y);
}
template <IsMonadEquiv K>
auto desc(const ClassOf<K>& h) {
  return MonadEquiv<K>::desc(h);
}
template <IsMonadEquiv K>
auto remove(const ClassOf<K>& h) {
  return MonadEquiv<K>::remove(h);
}
template <IsMonadEquiv K>
auto values() {
  return MonadEquiv<K>::values();
}
template <IsMonadEquiv K>
auto classes() {
  return MonadEquiv<K>::classes();
}

namespace detail {

// The transformer-stack defaults: the inner implementation's operation, lifted through K's
// transformer. `LiftedEquiv` adds `equate` and `combine`, each one call of the inner operation.
template <class K>
struct LiftedEquivDefaults {
  using Inner = typename K::inner;
  using TT = typename K::trans;
  using class_type = ClassOf<Inner>;
  using value_type = ValueOf<Inner>;
  using desc_type = typename MonadEquiv<Inner>::desc_type;
  using V = value_type;
  using C = class_type;
  static auto equivalent(const V& x, const V& y) {
    return platform::lift<TT>(data_equivalence_monad::equivalent<Inner>(x, y));
  }
  static auto classDesc(const V& x) {
    return platform::lift<TT>(data_equivalence_monad::classDesc<Inner>(x));
  }
  static auto equateAll(std::vector<V> xs) {
    return platform::lift<TT>(data_equivalence_monad::equateAll<Inner>(std::move(xs)));
  }
  static auto removeClass(const V& x) {
    return platform::lift<TT>(data_equivalence_monad::removeClass<Inner>(x));
  }
  static auto getClass(const V& x) {
    return platform::lift<TT>(data_equivalence_monad::getClass<Inner>(x));
  }
  static auto combineAll(std::vector<C> hs) {
    return platform::lift<TT>(data_equivalence_monad::combineAll<Inner>(std::move(hs)));
  }
  static auto same(const C& x, const C& y) {
    return platform::lift<TT>(data_equivalence_monad::same<Inner>(x, y));
  }
  static auto desc(const C& h) { return platform::lift<TT>(data_equivalence_monad::desc<Inner>(h)); }
  static auto remove(const C& h) {
    return platform::lift<TT>(data_equivalence_monad::remove<Inner>(h));
  }
  static auto values() { return platform::lift<TT>(data_equivalence_monad::values<Inner>()); }
  static auto classes() { return platform::lift<TT>(data_equivalence_monad::classes<Inner>()); }
};
template <class K>
struct LiftedEquiv : LiftedEquivDefaults<K> {
  using Base = LiftedEquivDefaults<K>;
  static auto equate(const typename Base::V& x, const typename Base::V& y) {
    return platform::lift<typename Base::TT>(data_equivalence_monad::equate<typename Base::Inner>(x, y));
  }
  static auto combine(const typename Base::C& x, const typename Base::C& y) {
    return platform::lift<typename Base::TT>(
        data_equivalence_monad::combine<typename Base::Inner>(x, y));
  }
};

// ErrorCall with the message, carrying the record of Data.Equivalence.Monad line 91.
[[noreturn]] void failError(const platform::String& message);

}  // namespace detail

// ---- The transformer --------------------------------------------------------------------------

template <class S, class D, class V>
struct EquivTT;
template <class S, class D, class V, class MK>
struct EquivTK;

// A computation over MK carrying the store of state thread S: a `ReaderT` whose environment is
// the store (`unEquivT`).
template <class S, class D, class V, class MK, class A>
class EquivT {
 public:
  using Reader = platform::ReaderT<Equiv<S, D, V>, MK, A>;
  explicit EquivT(Reader m) : m_(std::move(m)) {}
  [[nodiscard]] const Reader& unEquivT() const noexcept { return m_; }

 private:
  Reader m_;
};
template <class S, class D, class V, class MK, class A>
const typename EquivT<S, D, V, MK, A>::Reader& unEquivT(const EquivT<S, D, V, MK, A>& p) {
  return p.unEquivT();
}

// `EquivM`: `EquivT` over `Identity`.
template <class S, class D, class V, class A>
using EquivM = EquivT<S, D, V, platform::IdentityK, A>;

template <class S, class D, class V, class MK>
struct EquivTK {
  template <class A>
  using of = EquivT<S, D, V, MK, A>;
  using inner = MK;
  using trans = EquivTT<S, D, V>;
  using state = S;
  using store_type = Equiv<S, D, V>;
  using ReaderK = platform::ReaderTK<Equiv<S, D, V>, MK>;
};
template <class S, class D, class V>
struct EquivTT {
  template <class MK>
  using on = EquivTK<S, D, V, MK>;
};

namespace detail {
// The store operation f(st, store), run when the computation runs it.
template <class K, class R, class F>
EquivT<typename K::state, typename MonadEquiv<K>::desc_type, ValueOf<K>, typename K::inner, R>
storeOp(F f) {
  using S = typename K::state;
  using MK = typename K::inner;
  using E = typename K::store_type;
  using Out = EquivT<S, typename MonadEquiv<K>::desc_type, ValueOf<K>, MK, R>;
  return Out(typename Out::Reader([f = std::move(f)](const E& eq) {
    return platform::bind(platform::pure<MK>(platform::unit), [f, eq](platform::Unit) {
      return platform::pure<MK>(f(platform::STThread<S>{}, eq));
    });
  }));
}
}  // namespace detail

}  // namespace data_equivalence_monad

template <class S, class D, class V, class MK, class A>
struct platform::KindOf<data_equivalence_monad::EquivT<S, D, V, MK, A>> {
  using type = data_equivalence_monad::EquivTK<S, D, V, MK>;
  using value = A;
};

template <class S, class D, class V, class MK>
struct platform::Functor<data_equivalence_monad::EquivTK<S, D, V, MK>> {
  template <class F, class A>
  static auto fmap(F&& f, const data_equivalence_monad::EquivT<S, D, V, MK, A>& p) {
    auto m = platform::fmap(std::forward<F>(f), p.unEquivT());
    return data_equivalence_monad::EquivT<S, D, V, MK, platform::ValueOf_t<decltype(m)>>(
        std::move(m));
  }
};
template <class S, class D, class V, class MK>
struct platform::Applicative<data_equivalence_monad::EquivTK<S, D, V, MK>> {
  template <class A>
  static auto pure(A&& a) {
    using B = std::decay_t<A>;
    using RK = typename data_equivalence_monad::EquivTK<S, D, V, MK>::ReaderK;
    return data_equivalence_monad::EquivT<S, D, V, MK, B>(platform::pure<RK>(std::forward<A>(a)));
  }
};
template <class S, class D, class V, class MK>
struct platform::Monad<data_equivalence_monad::EquivTK<S, D, V, MK>> {
  template <class A, class F>
  static auto bind(const data_equivalence_monad::EquivT<S, D, V, MK, A>& p, F&& k) {
    using Next = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = platform::ValueOf_t<Next>;
    return data_equivalence_monad::EquivT<S, D, V, MK, B>(platform::bind(
        p.unEquivT(), [k = std::decay_t<F>(std::forward<F>(k))](const A& a) {
          return k(a).unEquivT();
        }));
  }
};
// `fail` raises ErrorCall with the message when the computation runs; MK's own failure is
// never used.
template <class S, class D, class V, class MK>
struct platform::MonadFail<data_equivalence_monad::EquivTK<S, D, V, MK>> {
  template <class A>
  static data_equivalence_monad::EquivT<S, D, V, MK, A> fail(const platform::String& message) {
    using Out = data_equivalence_monad::EquivT<S, D, V, MK, A>;
    return Out(typename Out::Reader([message](const data_equivalence_stt::Equiv<S, D, V>&) -> platform::Of<MK, A> {
      data_equivalence_monad::detail::failError(message);
    }));
  }
};
template <class S, class D, class V>
struct platform::MonadTrans<data_equivalence_monad::EquivTT<S, D, V>> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = platform::KindOf_t<MA>;
    using A = platform::ValueOf_t<MA>;
    return data_equivalence_monad::EquivT<S, D, V, MK, A>(
        platform::lift<platform::ReaderTT<data_equivalence_stt::Equiv<S, D, V>>>(m));
  }
};

namespace data_equivalence_monad {

// `MonadEquiv` of `EquivT`: the store's own operations (Data.Equivalence.STT), `equate` and
// `combine` included.
template <class S, class D, class V, class MK>
struct MonadEquiv<EquivTK<S, D, V, MK>> {
  using class_type = Class<S, D, V>;
  using value_type = V;
  using desc_type = D;
  using K = EquivTK<S, D, V, MK>;
  using E = Equiv<S, D, V>;
  static auto equivalent(const V& x, const V& y) {
    return detail::storeOp<K, bool>(
        [x, y](auto st, const E& eq) { return data_equivalence_stt::equivalent(st, eq, x, y); });
  }
  static auto classDesc(const V& x) {
    return detail::storeOp<K, platform::Lazy<D>>(
        [x](auto st, const E& eq) { return data_equivalence_stt::classDesc(st, eq, x); });
  }
  static auto equateAll(std::vector<V> xs) {
    return detail::storeOp<K, platform::Unit>([xs = std::move(xs)](auto st, const E& eq) {
      data_equivalence_stt::equateAll(st, eq, xs);
      return platform::unit;
    });
  }
  static auto equate(const V& x, const V& y) {
    return detail::storeOp<K, platform::Unit>([x, y](auto st, const E& eq) {
      data_equivalence_stt::equate(st, eq, x, y);
      return platform::unit;
    });
  }
  static auto removeClass(const V& x) {
    return detail::storeOp<K, bool>(
        [x](auto st, const E& eq) { return data_equivalence_stt::removeClass(st, eq, x); });
  }
  static auto getClass(const V& x) {
    return detail::storeOp<K, class_type>(
        [x](auto st, const E& eq) { return data_equivalence_stt::getClass(st, eq, x); });
  }
  static auto combineAll(std::vector<class_type> hs) {
    return detail::storeOp<K, platform::Unit>([hs = std::move(hs)](auto st, const E& eq) {
      data_equivalence_stt::combineAll(st, eq, hs);
      return platform::unit;
    });
  }
  static auto combine(const class_type& x, const class_type& y) {
    return detail::storeOp<K, class_type>(
        [x, y](auto st, const E& eq) { return data_equivalence_stt::combine(st, eq, x, y); });
  }
  static auto same(const class_type& x, const class_type& y) {
    return detail::storeOp<K, bool>(
        [x, y](auto st, const E& eq) { return data_equivalence_stt::same(st, eq, x, y); });
  }
  static auto desc(const class_type& h) {
    return detail::storeOp<K, platform::Lazy<D>>(
        [h](auto st, const E& eq) { return data_equivalence_stt::desc(st, eq, h); });
  }
  static auto remove(const class_type& h) {
    return detail::storeOp<K, bool>(
        [h](auto st, const E& eq) { return data_equivalence_stt::remove(st, eq, h); });
  }
  static auto values() {
    return detail::storeOp<K, std::vector<V>>(
        [](auto st, const E& eq) { return data_equivalence_stt::values(st, eq); });
  }
  static auto classes() {
    return detail::storeOp<K, std::vector<class_type>>(
        [](auto st, const E& eq) { return data_equivalence_stt::classes(st, eq); });
  }
};

// `MonadEquiv` through the platform's transformers: every operation the inner one, lifted.
template <class R, class MK>
  requires IsMonadEquiv<MK>
struct MonadEquiv<platform::ReaderTK<R, MK>> : detail::LiftedEquiv<platform::ReaderTK<R, MK>> {};
template <class St, class MK>
  requires IsMonadEquiv<MK>
struct MonadEquiv<platform::StateTK<St, MK>> : detail::LiftedEquiv<platform::StateTK<St, MK>> {};
template <class E, class MK>
  requires IsMonadEquiv<MK>
struct MonadEquiv<platform::ExceptTK<E, MK>> : detail::LiftedEquiv<platform::ExceptTK<E, MK>> {};
template <class W, class MK>
  requires IsMonadEquiv<MK>
struct MonadEquiv<platform::WriterTK<W, MK>> : detail::LiftedEquiv<platform::WriterTK<W, MK>> {};

// ---- Runners ----------------------------------------------------------------------------------

// Runs p with a new, empty store (singleton descriptor f, combining g) over MK; the store is made
// when the resulting computation runs, afresh for each run. p receives `EquivTK<S, D, V, MK>{}`.
template <class MK, class V, class F, class G, class P>
auto runEquivT(F f, G g, P p) {
  using D = std::decay_t<std::invoke_result_t<F&, const V&>>;
  struct Thread {};
  using K = EquivTK<Thread, D, V, MK>;
  auto prog = p(K{});
  return platform::bind(platform::pure<MK>(platform::unit),
                        [f = std::move(f), g = std::move(g), prog](platform::Unit) {
                          auto eq = data_equivalence_stt::leastEquiv<V>(
                              platform::STThread<Thread>{}, f, g);
                          return platform::runReaderT(prog.unEquivT(), eq);
                        });
}
// With unit descriptors.
template <class MK, class V, class P>
auto runEquivTPrime(P p) {
  return runEquivT<MK, V>([](const V&) { return platform::unit; },
                          [](platform::Unit, platform::Unit) { return platform::unit; },
                          std::move(p));
}
// Over `Identity`: the result as a plain value.
template <class V, class F, class G, class P>
auto runEquivM(F f, G g, P p) {
  return platform::runIdentity(
      runEquivT<platform::IdentityK, V>(std::move(f), std::move(g), std::move(p)));
}
template <class V, class P>
auto runEquivMPrime(P p) {
  return platform::runIdentity(runEquivTPrime<platform::IdentityK, V>(std::move(p)));
}

}  // namespace data_equivalence_monad

// ---- Effect interfaces of EquivT, answered by MK -------------------------------------------------

template <class S, class D, class V, class MK>
  requires control_monad_reader_class::IsMonadReader<MK>
struct control_monad_reader_class::MonadReader<data_equivalence_monad::EquivTK<S, D, V, MK>> {
  using K = data_equivalence_monad::EquivTK<S, D, V, MK>;
  using env_type = typename MonadReader<MK>::env_type;
  static auto ask() { return platform::lift<typename K::trans>(control_monad_reader_class::ask<MK>()); }
  // g of MK's `ask` (MK's own `reader` is not used).
  template <class G>
  static auto reader(G g) {
    return platform::bind(ask(), [g = std::move(g)](const env_type& r) {
      return platform::pure<K>(g(r));
    });
  }
  template <class F, class A>
  static data_equivalence_monad::EquivT<S, D, V, MK, A> local(
      F f, const data_equivalence_monad::EquivT<S, D, V, MK, A>& p) {
    using Out = data_equivalence_monad::EquivT<S, D, V, MK, A>;
    return Out(typename Out::Reader([f = std::move(f), p](const data_equivalence_stt::Equiv<S, D, V>& eq) {
      return control_monad_reader_class::local(f, platform::runReaderT(p.unEquivT(), eq));
    }));
  }
};

template <class S, class D, class V, class MK>
  requires control_monad_writer_class::IsMonadWriter<MK>
struct control_monad_writer_class::MonadWriter<data_equivalence_monad::EquivTK<S, D, V, MK>> {
  using K = data_equivalence_monad::EquivTK<S, D, V, MK>;
  using log_type = typename MonadWriter<MK>::log_type;
  using E = data_equivalence_stt::Equiv<S, D, V>;
  template <class A>
  static auto writer(const std::pair<A, log_type>& p) {
    return platform::lift<typename K::trans>(control_monad_writer_class::writer<MK>(p));
  }
  static auto tell(const log_type& w) {
    return platform::lift<typename K::trans>(control_monad_writer_class::tell<MK>(w));
  }
  template <class A>
  static auto listen(const data_equivalence_monad::EquivT<S, D, V, MK, A>& p) {
    using Out = data_equivalence_monad::EquivT<S, D, V, MK, std::pair<A, log_type>>;
    return Out(typename Out::Reader([p](const E& eq) {
      return control_monad_writer_class::listen(platform::runReaderT(p.unEquivT(), eq));
    }));
  }
  template <class P>
  static auto pass(const data_equivalence_monad::EquivT<S, D, V, MK, P>& p) {
    using Out = data_equivalence_monad::EquivT<S, D, V, MK, typename P::first_type>;
    return Out(typename Out::Reader([p](const E& eq) {
      return control_monad_writer_class::pass(platform::runReaderT(p.unEquivT(), eq));
    }));
  }
};

template <class S, class D, class V, class MK>
  requires control_monad_error_class::IsMonadError<MK>
struct control_monad_error_class::MonadError<data_equivalence_monad::EquivTK<S, D, V, MK>> {
  using K = data_equivalence_monad::EquivTK<S, D, V, MK>;
  using error_type = typename MonadError<MK>::error_type;
  template <class A>
  static auto throwError(const error_type& e) {
    return platform::lift<typename K::trans>(control_monad_error_class::throwError<MK, A>(e));
  }
  // p, and on an error e of MK, h(e) with the same store: what p changed in it stays changed.
  template <class A, class H>
  static data_equivalence_monad::EquivT<S, D, V, MK, A> catchError(
      const data_equivalence_monad::EquivT<S, D, V, MK, A>& p, H h) {
    using Out = data_equivalence_monad::EquivT<S, D, V, MK, A>;
    return Out(typename Out::Reader(
        [p, h = std::move(h)](const data_equivalence_stt::Equiv<S, D, V>& eq) {
          return control_monad_error_class::catchError(
              platform::runReaderT(p.unEquivT(), eq),
              [h, eq](const error_type& e) { return platform::runReaderT(h(e).unEquivT(), eq); });
        }));
  }
};
}  // namespace foundry
