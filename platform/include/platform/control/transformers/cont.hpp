// platform/control/transformers/cont.hpp
//
// The continuation transformer: a computation of `ContT<R, MK, A>` takes the rest of the
// computation (a continuation from A to an inner computation of MK giving R) and gives an inner
// computation of R. `ContTK<R, MK>::callCC` captures the rest as an escape that can be used, kept
// and used again later. Pure steps, binds, lifted inner computations, `callCC` and escapes run in
// one loop with constant C++ stack depth.
//
//   using K = platform::ContTK<int, platform::IdentityK>;
//   auto m = K::callCC<int>([](auto escape) {
//     return platform::bind(escape(5), [](platform::Unit) { return platform::pure<K>(0); });
//   });
//   platform::runIdentity(platform::evalContT(m));          // 5: the rest after the escape is skipped
//   platform::runIdentity(platform::runContT(platform::pure<K>(2), [](int x) { return platform::Identity<int>{x * 10}; }));  // 20
//
// The escape is a function object: `escape(a)` is a computation of result `Unit` and
// `escape.template to<B>(a)` one of result B; neither returns. Thread-safety: values are immutable
// and may be run from any number of threads at once.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <platform/control/detail/peel.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/counted.hpp>

namespace platform {

template <class R, class MK, class A>
class ContT;
template <class R>
struct ContTT;

namespace detail::cont {

template <class R, class MK>
struct Ctx;
template <class R, class MK>
struct Base : Counted {
  virtual void step(Ctx<R, MK>& ctx, const Ref<Base>& self) const = 0;
};
template <class R, class MK>
using Rc = Ref<Base<R, MK>>;

template <class R, class MK, class X>
struct Cont {
  virtual Rc<R, MK> apply(const X& x) const = 0;

 protected:
  ~Cont() = default;
};
// A continuation kept alive by its owner (itself, or the node it is a part of); empty: the run's
// final continuation comes next.
template <class R, class MK, class X>
struct ContRc {
  Ref<Counted> owner;
  const Cont<R, MK, X>* k = nullptr;
  explicit operator bool() const noexcept { return k != nullptr; }
  const Cont<R, MK, X>* operator->() const noexcept { return k; }
  const Cont<R, MK, X>& operator*() const noexcept { return *k; }
};

template <class R, class MK, class X>
struct ContOwner {
  const Rc<R, MK>* node = nullptr;
  const ContRc<R, MK, X>* cont = nullptr;
  ContRc<R, MK, X> retain(const Cont<R, MK, X>& k) const {
    if (node != nullptr) return {Ref<Counted>(*node), &k};
    return *cont;
  }
};

// The continuation the whole run was given.
struct FinalBase : Counted {};
using FinalRc = Ref<FinalBase>;
template <class R, class MK, class X>
struct Final : FinalBase {
  virtual Of<MK, R> apply(const X& x) const = 0;
};
template <class R, class MK, class X, class F>
struct FinalFn : Final<R, MK, X> {
  explicit FinalFn(F g) : f(std::move(g)) {}
  Of<MK, R> apply(const X& x) const override { return f(x); }
  F f;
};
template <class R, class MK, class X>
const Final<R, MK, X>& finalOf(const FinalRc& f) {
  return static_cast<const Final<R, MK, X>&>(*f);
}

template <class R, class MK, class X>
struct Node : Base<R, MK> {
  virtual void stepWith(Ctx<R, MK>& ctx, const Rc<R, MK>& me, const Cont<R, MK, X>& k,
                        const ContOwner<R, MK, X>& own) const = 0;
};

template <class R, class MK>
struct Ctx {
  Ctx(Rc<R, MK> n, FinalRc f) : cur(std::move(n)), final(std::move(f)) {}
  Rc<R, MK> cur;
  FinalRc final;
  std::optional<Of<MK, R>> result;
};

template <class R, class MK>
Of<MK, R> runFrom(Rc<R, MK> node, FinalRc final) {
  Ctx<R, MK> ctx(std::move(node), std::move(final));
  while (!ctx.result) {
    Rc<R, MK> n = std::move(ctx.cur);
    n->step(ctx, n);
  }
  return std::move(*ctx.result);
}

// The rest of the computation, as handed to a step function: a continuation from X.
template <class R, class MK, class X>
struct Kont {
  ContRc<R, MK, X> k;  // empty: the run's final continuation comes next
  FinalRc final;
  Of<MK, R> operator()(const X& x) const {
    if (k) return runFrom<R, MK>(k->apply(x), final);
    return finalOf<R, MK, X>(final).apply(x);
  }
};

template <class R, class MK, class X>
struct BindTopNode;

template <class R, class MK, class X>
struct PureNode : Node<R, MK, X> {
  explicit PureNode(X v) : x(std::move(v)) {}
  void step(Ctx<R, MK>& ctx, const Rc<R, MK>&) const override {
    ctx.result.emplace(finalOf<R, MK, X>(ctx.final).apply(x));
  }
  void stepWith(Ctx<R, MK>& ctx, const Rc<R, MK>&, const Cont<R, MK, X>& k,
                const ContOwner<R, MK, X>&) const override {
    ctx.cur = k.apply(x);
  }
  X x;
};

template <class R, class MK, class X>
struct LiftNode : Node<R, MK, X> {
  explicit LiftNode(Of<MK, X> inner) : m(std::move(inner)) {}
  void step(Ctx<R, MK>& ctx, const Rc<R, MK>&) const override {
    if constexpr (IsPeelable<MK>) {
      if (const auto* p = Peel<MK>::value(m)) {
        ctx.result.emplace(finalOf<R, MK, X>(ctx.final).apply(*p));
      } else {
        ctx.result.emplace(Peel<MK>::template stop<R>(Peel<MK>::stopOf(m)));
      }
    } else {
      ctx.result.emplace(Monad<MK>::bind(
          m, [fin = ctx.final](const X& x) { return finalOf<R, MK, X>(fin).apply(x); }));
    }
  }
  void stepWith(Ctx<R, MK>& ctx, const Rc<R, MK>&, const Cont<R, MK, X>& k,
                const ContOwner<R, MK, X>& own) const override {
    if constexpr (IsPeelable<MK>) {
      if (const auto* p = Peel<MK>::value(m)) {
        ctx.cur = k.apply(*p);
      } else {
        ctx.result.emplace(Peel<MK>::template stop<R>(Peel<MK>::stopOf(m)));
      }
    } else {
      ctx.result.emplace(Monad<MK>::bind(m, [kr = own.retain(k), fin = ctx.final](const X& x) {
        return runFrom<R, MK>(kr->apply(x), fin);
      }));
    }
  }
  Of<MK, X> m;
};

// A step given as a function of the rest of the computation.
template <class R, class MK, class X, class F>
struct PrimNode : Node<R, MK, X> {
  explicit PrimNode(F g) : f(std::move(g)) {}
  void step(Ctx<R, MK>& ctx, const Rc<R, MK>&) const override {
    ctx.result.emplace(f(Kont<R, MK, X>{{}, ctx.final}));
  }
  void stepWith(Ctx<R, MK>& ctx, const Rc<R, MK>&, const Cont<R, MK, X>& k,
                const ContOwner<R, MK, X>& own) const override {
    ctx.result.emplace(f(Kont<R, MK, X>{own.retain(k), ctx.final}));
  }
  F f;
};

// Resumes a captured continuation with x; whatever followed the jump is dropped.
template <class R, class MK, class X, class B>
struct JumpNode : Node<R, MK, B> {
  JumpNode(ContRc<R, MK, X> c, FinalRc f, X v)
      : k(std::move(c)), final(std::move(f)), x(std::move(v)) {}
  void step(Ctx<R, MK>& ctx, const Rc<R, MK>&) const override { jump(ctx); }
  void stepWith(Ctx<R, MK>& ctx, const Rc<R, MK>&, const Cont<R, MK, B>&,
                const ContOwner<R, MK, B>&) const override {
    jump(ctx);
  }
  void jump(Ctx<R, MK>& ctx) const {
    ctx.final = final;
    if (k) {
      ctx.cur = k->apply(x);
    } else {
      ctx.result.emplace(finalOf<R, MK, X>(final).apply(x));
    }
  }
  ContRc<R, MK, X> k;
  FinalRc final;
  X x;
};

}  // namespace detail::cont

// The escape handed to the function of `callCC`: using it resumes the point where `callCC` gives
// its value.
template <class R, class MK, class X>
struct ContEscape {
  detail::cont::ContRc<R, MK, X> k;
  detail::cont::FinalRc final;
  template <class B = Unit>
  ContT<R, MK, B> operator()(const X& x) const {
    return ContT<R, MK, B>(
        detail::cont::Rc<R, MK>(makeCounted<detail::cont::JumpNode<R, MK, X, B>>(k, final, x)));
  }
  template <class B>
  ContT<R, MK, B> to(const X& x) const {
    return operator()<B>(x);
  }
};

namespace detail::cont {

template <class R, class MK, class X, class F>
struct CallCCNode : Node<R, MK, X> {
  explicit CallCCNode(F g) : f(std::move(g)) {}
  void step(Ctx<R, MK>& ctx, const Rc<R, MK>&) const override {
    ctx.cur = f(ContEscape<R, MK, X>{{}, ctx.final}).node();
  }
  void stepWith(Ctx<R, MK>& ctx, const Rc<R, MK>&, const Cont<R, MK, X>& k,
                const ContOwner<R, MK, X>& own) const override {
    ContRc<R, MK, X> kr = own.retain(k);
    ctx.cur = makeCounted<BindTopNode<R, MK, X>>(f(ContEscape<R, MK, X>{kr, ctx.final}).node(), kr);
  }
  F f;
};

template <class R, class MK, class Y, class X>
struct ComposeCont : Counted, Cont<R, MK, Y> {
  ComposeCont(ContRc<R, MK, Y> a, ContRc<R, MK, X> b) : first(std::move(a)), second(std::move(b)) {}
  Rc<R, MK> apply(const Y& y) const override {
    return makeCounted<BindTopNode<R, MK, X>>(first->apply(y), second);
  }
  ContRc<R, MK, Y> first;
  ContRc<R, MK, X> second;
};

template <class R, class MK, class Y, class X, class F>
struct BindNode : Node<R, MK, X>, Cont<R, MK, Y> {
  BindNode(Rc<R, MK> first, F g) : m(std::move(first)), k(std::move(g)) {}
  Rc<R, MK> apply(const Y& y) const override { return k(y).node(); }
  void step(Ctx<R, MK>& ctx, const Rc<R, MK>& self) const override {
    static_cast<const Node<R, MK, Y>&>(*m).stepWith(ctx, m, *this,
                                                    ContOwner<R, MK, Y>{&self, nullptr});
  }
  void stepWith(Ctx<R, MK>& ctx, const Rc<R, MK>& me, const Cont<R, MK, X>& next,
                const ContOwner<R, MK, X>& own) const override {
    auto rest = makeCounted<ComposeCont<R, MK, Y, X>>(
        ContRc<R, MK, Y>{me, static_cast<const Cont<R, MK, Y>*>(this)}, own.retain(next));
    const Cont<R, MK, Y>* kr = rest.get();
    ctx.cur = makeCounted<BindTopNode<R, MK, Y>>(m, ContRc<R, MK, Y>{std::move(rest), kr});
  }
  Rc<R, MK> m;
  F k;
};

template <class R, class MK, class X>
struct BindTopNode : Base<R, MK> {
  BindTopNode(Rc<R, MK> first, ContRc<R, MK, X> then) : m(std::move(first)), k(std::move(then)) {}
  void step(Ctx<R, MK>& ctx, const Rc<R, MK>&) const override {
    static_cast<const Node<R, MK, X>&>(*m).stepWith(ctx, m, *k, ContOwner<R, MK, X>{nullptr, &k});
  }
  Rc<R, MK> m;
  ContRc<R, MK, X> k;
};

}  // namespace detail::cont

template <class R, class MK, class A>
class ContT {
 public:
  explicit ContT(detail::cont::Rc<R, MK> n) : node_(std::move(n)) {}
  // The computation that hands the rest of the computation to f: f receives a function object
  // from A to an inner computation of R and gives an inner computation of R.
  template <class F>
    requires std::is_invocable_r_v<Of<MK, R>, const F&, detail::cont::Kont<R, MK, A>>
  explicit ContT(F f) : node_(makeCounted<detail::cont::PrimNode<R, MK, A, F>>(std::move(f))) {}

  const detail::cont::Rc<R, MK>& node() const& noexcept { return node_; }
  detail::cont::Rc<R, MK> node() && noexcept { return std::move(node_); }

 private:
  detail::cont::Rc<R, MK> node_;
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
    return ContT<R, MK, A>(
        detail::cont::Rc<R, MK>(makeCounted<detail::cont::CallCCNode<R, MK, A, F>>(std::move(f))));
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
struct Applicative<ContTK<R, MK>> {
  template <class A>
  static ContT<R, MK, std::decay_t<A>> pure(A&& a) {
    using B = std::decay_t<A>;
    return ContT<R, MK, B>(
        detail::cont::Rc<R, MK>(makeCounted<detail::cont::PureNode<R, MK, B>>(std::forward<A>(a))));
  }
};
template <class R, class MK>
struct Monad<ContTK<R, MK>> {
  template <class A, class F>
  static auto bind(const ContT<R, MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    static_assert(std::is_same_v<KindOf_t<MB>, ContTK<R, MK>>,
                  "bind on ContT needs a continuation giving a ContT");
    using B = ValueOf_t<MB>;
    return MB(detail::cont::Rc<R, MK>(
        makeCounted<detail::cont::BindNode<R, MK, A, B, F>>(m.node(), std::move(k))));
  }
  template <class A, class B>
  static ContT<R, MK, B> then(const ContT<R, MK, A>& m, const ContT<R, MK, B>& n) {
    return bind(m, [n](const A&) { return n; });
  }
};
template <class R, class MK>
struct Functor<ContTK<R, MK>> {
  template <class F, class A>
  static ContT<R, MK, ResultOf<F, A>> fmap(F f, const ContT<R, MK, A>& m) {
    return Monad<ContTK<R, MK>>::bind(
        m, [f = std::move(f)](const A& a) { return Applicative<ContTK<R, MK>>::pure(f(a)); });
  }
};
template <class R>
struct MonadTrans<ContTT<R>> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return ContT<R, MK, A>(
        detail::cont::Rc<R, MK>(makeCounted<detail::cont::LiftNode<R, MK, A>>(m)));
  }
};

// Runs m with the continuation k (from A to an inner computation of R).
template <class R, class MK, class A, class F>
Of<MK, R> runContT(const ContT<R, MK, A>& m, F k) {
  return detail::cont::runFrom<R, MK>(
      m.node(),
      detail::cont::FinalRc(makeCounted<detail::cont::FinalFn<R, MK, A, F>>(std::move(k))));
}
// Runs m with the inner `pure` as the continuation.
template <class R, class MK>
Of<MK, R> evalContT(const ContT<R, MK, R>& m) {
  return runContT(m, [](const R& r) { return Applicative<MK>::pure(r); });
}

}  // namespace platform
