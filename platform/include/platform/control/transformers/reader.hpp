// platform/control/transformers/reader.hpp
//
// The environment transformer: `ReaderT<R, MK, A>` maps an environment of type R to an inner
// computation of MK. Binds hand the same environment to both steps; `withReaderT` runs a
// computation under a changed one. A reader computation is a graph of the threading engine whose
// environment is in scope while it runs: over a computation of that engine (`StateT`, a writer,
// `RWST`, `AccumT`, or a `ReaderT` over one) it is a graph of the inner computation's own engine,
// so a bind is one engine bind and a lifted step is the inner step itself; over any other inner
// computation it is a graph with no context of its own. Either way a chain of binds of any length
// runs with constant C++ stack depth.
//
//   namespace platform = foundry::platform;
//   using K = platform::ReaderTK<int, platform::IdentityK>;
//   auto m = platform::bind(K::ask(), [](int r) { return K::reader([r](int e) { return r + e; }); });
//   platform::runIdentity(platform::runReaderT(m, 4));                                          // 8
//   auto tenfold = platform::withReaderT([](int r) { return r * 10; }, K::ask());
//   platform::runIdentity(platform::runReaderT(tenfold, 2));                                    // 20
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

template <class R>
struct ReaderTT;
template <class R, class MK>
struct ReaderTK;

namespace detail::reader {

// The engine a reader computation over MK is a graph of: MK's own, or one with no context.
template <class MK>
struct Engine {
  using context = Unit;
  using inner = MK;
};
template <class MK>
  requires threaded::IsThreaded<MK>
struct Engine<MK> {
  using context = typename threaded::ThreadedOf<MK>::engine_context;
  using inner = typename threaded::ThreadedOf<MK>::engine_inner;
};
template <class MK>
using Context = typename Engine<MK>::context;
template <class MK>
using Inner = typename Engine<MK>::inner;
template <class MK>
using NodeRef = threaded::NodeRef;

// The node of an inner computation m.
template <class MK, class A>
NodeRef<MK> innerNode(const Of<MK, A>& m) {
  if constexpr (threaded::IsThreaded<MK>) {
    return m.node();
  } else {
    return threaded::liftNode<Unit, MK, A>(m);
  }
}

}  // namespace detail::reader

template <class R, class MK, class A>
class ReaderT
    : public detail::threaded::Threaded<detail::reader::Context<MK>, detail::reader::Inner<MK>, A> {
  using Base =
      detail::threaded::Threaded<detail::reader::Context<MK>, detail::reader::Inner<MK>, A>;

 public:
  using Base::Base;
  // The computation that runs f(r) in the environment r.
  template <class F>
    requires(!std::same_as<std::decay_t<F>, ReaderT> &&
             std::is_invocable_r_v<Of<MK, A>, const std::decay_t<F>&, const R&>)
  explicit ReaderT(F&& f)
      : Base(detail::threaded::askNode<ReaderTK<R, MK>, R>(
            [f = std::decay_t<F>(std::forward<F>(f))](const R& r) {
              return detail::reader::innerNode<MK, A>(f(r));
            })) {}
};

template <class R, class MK>
struct ReaderTK {
  template <class A>
  using of = ReaderT<R, MK, A>;
  using inner = MK;
  using trans = ReaderTT<R>;
  using env_type = R;
  // The environment.
  static ReaderT<R, MK, R> ask() {
    return reader([](const R& r) { return r; });
  }
  // f of the environment.
  template <class F>
  static auto reader(F f) {
    using B = std::decay_t<std::invoke_result_t<const F&, const R&>>;
    return ReaderT<R, MK, B>(detail::threaded::askNode<ReaderTK, R>(
        [f = std::move(f)](const R& r) { return detail::threaded::pureNode<B>(f(r)); }));
  }
  template <class F>
  static auto asks(F f) {
    return reader(std::move(f));
  }
  // m run in the environment f(r).
  template <class F, class A>
  static ReaderT<R, MK, A> local(F f, const ReaderT<R, MK, A>& m) {
    return ReaderT<R, MK, A>(
        detail::threaded::askNode<ReaderTK, R>([f = std::move(f), m](const R& r) {
          return detail::threaded::scopeNode<ReaderTK, R>(f(r), m.node());
        }));
  }

 private:
  using C = detail::reader::Context<MK>;
  using M = detail::reader::Inner<MK>;
};
template <class R>
struct ReaderTT {
  template <class MK>
  using on = ReaderTK<R, MK>;
};
template <class R, class MK, class A>
struct KindOf<ReaderT<R, MK, A>> {
  using type = ReaderTK<R, MK>;
  using value = A;
};

// m run in the environment r: over a computation of the threading engine, that computation (not
// run); over any other, the inner computation m's run gives.
template <class R, class MK, class A>
Of<MK, A> runReaderT(const ReaderT<R, MK, A>& m, const std::type_identity_t<R>& r) {
  if constexpr (detail::threaded::IsThreaded<MK>) {
    return Of<MK, A>(detail::threaded::scopeNode<ReaderTK<R, MK>, R>(r, m.node()));
  } else {
    return detail::threaded::runValue<A, MK>(m.node(), detail::threaded::envWith<ReaderTK<R, MK>>(r));
  }
}

// m run in the environment f(r'), for an outer environment r' of type R2 (by default R).
template <class R2 = void, class F, class R, class MK, class A>
auto withReaderT(F f, const ReaderT<R, MK, A>& m) {
  using Outer = std::conditional_t<std::is_void_v<R2>, R, R2>;
  return ReaderT<Outer, MK, A>(
      detail::threaded::askNode<ReaderTK<Outer, MK>, Outer>([f = std::move(f), m](const Outer& r) {
        return detail::threaded::scopeNode<ReaderTK<R, MK>, R>(f(r), m.node());
      }));
}

// The computation whose inner computation in each environment is f of m's.
template <class F, class R, class MK, class A>
auto mapReaderT(F f, const ReaderT<R, MK, A>& m) {
  using Mapped = std::decay_t<std::invoke_result_t<const F&, Of<MK, A>>>;
  return ReaderT<R, KindOf_t<Mapped>, ValueOf_t<Mapped>>(
      [f = std::move(f), m](const R& r) { return f(runReaderT(m, r)); });
}

template <class R, class MK>
struct Functor<ReaderTK<R, MK>>
    : detail::threaded::ThreadedMonad<ReaderTK<R, MK>, detail::reader::Context<MK>,
                                      detail::reader::Inner<MK>> {};
template <class R, class MK>
struct Applicative<ReaderTK<R, MK>>
    : detail::threaded::ThreadedMonad<ReaderTK<R, MK>, detail::reader::Context<MK>,
                                      detail::reader::Inner<MK>> {};
template <class R, class MK>
struct Monad<ReaderTK<R, MK>>
    : detail::threaded::ThreadedMonad<ReaderTK<R, MK>, detail::reader::Context<MK>,
                                      detail::reader::Inner<MK>> {};

template <class R>
struct MonadTrans<ReaderTT<R>> {
  template <class MA>
  static ReaderT<R, KindOf_t<MA>, ValueOf_t<MA>> lift(const MA& m) {
    return ReaderT<R, KindOf_t<MA>, ValueOf_t<MA>>(
        detail::reader::innerNode<KindOf_t<MA>, ValueOf_t<MA>>(m));
  }
};

}  // namespace foundry::platform
