// platform/control/transformers/reader.hpp
//
// The environment transformer: `ReaderT<R, MK, A>` maps an environment of type R to an inner
// computation of MK. Binds hand the same environment to both steps; `withReaderT` runs a
// computation under a changed one. Over a computation of the threading engine (`StateT`,
// `StrictStateT`, `CPSWriterT`, or a `ReaderT` over one) a reader computation is a graph of that
// engine whose environment is in scope while it runs, so a bind is one engine bind and a lifted
// step is the inner step itself.
//
//   using K = platform::ReaderTK<int, platform::IdentityK>;
//   auto m = platform::bind(K::ask(), [](int r) { return K::reader([r](int e) { return r + e; }); });
//   platform::runIdentity(platform::runReaderT(m, 4));                                          // 8
//   platform::runIdentity(platform::runReaderT(platform::withReaderT([](int r) { return r * 10; }, K::ask()), 2));  // 20
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/counted.hpp>

namespace platform {

template <class R>
struct ReaderTT;
template <class R, class MK>
struct ReaderTK;

namespace detail::reader {

// A computation of the environment R: a node that maps the environment to an inner computation.
template <class R, class MK, class A>
struct Node : Counted {
  virtual Of<MK, A> run(const R& r, const Ref<Node>& self) const = 0;
};
template <class R, class MK, class A, class F>
struct FnNode : Node<R, MK, A> {
  explicit FnNode(F g) : f(std::move(g)) {}
  Of<MK, A> run(const R& r, const Ref<Node<R, MK, A>>&) const override { return f(r); }
  F f;
};

}  // namespace detail::reader

template <class R, class MK, class A>
class ReaderT {
 public:
  using Node = detail::reader::Node<R, MK, A>;
  // The computation that runs f(r) in the environment r.
  template <class F>
    requires(!std::same_as<std::decay_t<F>, ReaderT> &&
             std::is_invocable_r_v<Of<MK, A>, const std::decay_t<F>&, const R&>)
  explicit ReaderT(F&& f)
      : node_(makeCounted<detail::reader::FnNode<R, MK, A, std::decay_t<F>>>(std::forward<F>(f))) {}
  explicit ReaderT(Ref<Node> n) : node_(std::move(n)) {}

  Of<MK, A> operator()(const R& r) const { return node_->run(r, node_); }

 private:
  Ref<Node> node_;
};

namespace detail::reader {

template <class MK>
using EngineState = typename threaded::EngineOf<MK>::engine_state;
template <class MK>
using EngineInner = typename threaded::EngineOf<MK>::engine_inner;

}  // namespace detail::reader

// Over the threading engine: f runs on the environment in scope, and running in r is a scope.
template <class R, class MK, class A>
  requires detail::threaded::IsThreaded<MK>
class ReaderT<R, MK, A> : public detail::threaded::Prog<detail::reader::EngineState<MK>,
                                                        detail::reader::EngineInner<MK>, A> {
  using C = detail::reader::EngineState<MK>;
  using M0 = detail::reader::EngineInner<MK>;
  using Prog = detail::threaded::Prog<C, M0, A>;

 public:
  using Prog::Prog;
  template <class F>
    requires(!std::same_as<std::decay_t<F>, ReaderT> &&
             std::is_invocable_r_v<Of<MK, A>, const std::decay_t<F>&, const R&>)
  explicit ReaderT(F&& f)
      : Prog(makeCounted<detail::threaded::EnvNode<C, M0, A, ReaderTK<R, MK>, R, std::decay_t<F>>>(
            std::forward<F>(f))) {}

  Of<MK, A> operator()(const R& r) const {
    return Of<MK, A>(detail::threaded::Rc<C, M0>(
        makeCounted<detail::threaded::ScopeNode<C, M0, A, ReaderTK<R, MK>, R>>(r, this->node())));
  }
};

namespace detail::reader {

// m followed by k: one node, which the inner continuation keeps alive while it waits.
template <class R, class MK, class Y, class A, class F>
struct BindNode : Node<R, MK, A> {
  BindNode(ReaderT<R, MK, Y> first, F g) : m(std::move(first)), k(std::move(g)) {}
  Of<MK, A> run(const R& r, const Ref<Node<R, MK, A>>& self) const override {
    return Monad<MK>::bind(
        m(r), [self, r](const Y& y) { return static_cast<const BindNode*>(self.get())->k(y)(r); });
  }
  ReaderT<R, MK, Y> m;
  F k;
};

}  // namespace detail::reader

template <class R, class MK>
struct ReaderTK {
  template <class A>
  using of = ReaderT<R, MK, A>;
  using inner = MK;
  using trans = ReaderTT<R>;
  using env_type = R;
  // The environment.
  static ReaderT<R, MK, R> ask() {
    return ReaderT<R, MK, R>([](const R& r) { return Applicative<MK>::pure(r); });
  }
  // f of the environment.
  template <class F>
  static auto reader(F f) {
    using B = std::decay_t<std::invoke_result_t<const F&, const R&>>;
    return ReaderT<R, MK, B>(
        [f = std::move(f)](const R& r) { return Applicative<MK>::pure(f(r)); });
  }
  template <class F>
  static auto asks(F f) {
    return reader(std::move(f));
  }
  // m run in the environment f(r).
  template <class F, class A>
  static ReaderT<R, MK, A> local(F f, const ReaderT<R, MK, A>& m) {
    return ReaderT<R, MK, A>([f = std::move(f), m](const R& r) { return m(f(r)); });
  }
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

template <class R, class MK, class A>
Of<MK, A> runReaderT(const ReaderT<R, MK, A>& m, const std::type_identity_t<R>& r) {
  return m(r);
}

// m run in the environment f(r'), for an outer environment r' of type R2 (by default R).
template <class R2 = void, class F, class R, class MK, class A>
auto withReaderT(F f, const ReaderT<R, MK, A>& m) {
  using Outer = std::conditional_t<std::is_void_v<R2>, R, R2>;
  return ReaderT<Outer, MK, A>([f = std::move(f), m](const Outer& r) { return m(f(r)); });
}

// The computation whose inner computation in each environment is f of m's.
template <class F, class R, class MK, class A>
auto mapReaderT(F f, const ReaderT<R, MK, A>& m) {
  using NB = std::decay_t<std::invoke_result_t<const F&, Of<MK, A>>>;
  return ReaderT<R, KindOf_t<NB>, ValueOf_t<NB>>(
      [f = std::move(f), m](const R& r) { return f(m(r)); });
}

template <class R, class MK>
struct Functor<ReaderTK<R, MK>> {
  template <class F, class A>
  static ReaderT<R, MK, ResultOf<F, A>> fmap(F f, const ReaderT<R, MK, A>& m) {
    return ReaderT<R, MK, ResultOf<F, A>>(
        [f = std::move(f), m](const R& r) { return Functor<MK>::fmap(f, m(r)); });
  }
};
template <class R, class MK>
struct Applicative<ReaderTK<R, MK>> {
  template <class A>
  static ReaderT<R, MK, std::decay_t<A>> pure(A&& a) {
    return ReaderT<R, MK, std::decay_t<A>>(
        [a = std::forward<A>(a)](const R&) { return Applicative<MK>::pure(a); });
  }
};
template <class R, class MK>
struct Monad<ReaderTK<R, MK>> {
  template <class A, class F>
  static auto bind(const ReaderT<R, MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<MB>;
    return MB(Ref<detail::reader::Node<R, MK, B>>(
        makeCounted<detail::reader::BindNode<R, MK, A, B, F>>(m, std::move(k))));
  }
};

template <class R, class MK>
  requires detail::threaded::IsThreaded<MK>
struct Functor<ReaderTK<R, MK>>
    : detail::threaded::ThreadedMonad<ReaderTK<R, MK>, detail::reader::EngineState<MK>,
                                      detail::reader::EngineInner<MK>> {};
template <class R, class MK>
  requires detail::threaded::IsThreaded<MK>
struct Applicative<ReaderTK<R, MK>>
    : detail::threaded::ThreadedMonad<ReaderTK<R, MK>, detail::reader::EngineState<MK>,
                                      detail::reader::EngineInner<MK>> {};
template <class R, class MK>
  requires detail::threaded::IsThreaded<MK>
struct Monad<ReaderTK<R, MK>>
    : detail::threaded::ThreadedMonad<ReaderTK<R, MK>, detail::reader::EngineState<MK>,
                                      detail::reader::EngineInner<MK>> {};

template <class R>
struct MonadTrans<ReaderTT<R>> {
  template <class MA>
  static ReaderT<R, KindOf_t<MA>, ValueOf_t<MA>> lift(const MA& m) {
    if constexpr (detail::threaded::IsThreaded<KindOf_t<MA>>) {
      return ReaderT<R, KindOf_t<MA>, ValueOf_t<MA>>(m.node());  // the inner graph, unchanged
    } else {
      return ReaderT<R, KindOf_t<MA>, ValueOf_t<MA>>([m](const R&) { return m; });
    }
  }
};

}  // namespace platform
