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
struct Machine;
template <class R, class MK>
struct Step : Counted {
  virtual void step(Machine<R, MK>& mc, const Ref<Step>& self) const = 0;
};
template <class R, class MK>
using StepRef = Ref<Step<R, MK>>;

template <class R, class MK, class X>
struct Rest {
  virtual StepRef<R, MK> apply(const X& x) const = 0;

 protected:
  ~Rest() = default;
};
// A continuation kept alive by its owner (itself, or the node it is a part of); empty: the run's
// final continuation comes next.
template <class R, class MK, class X>
struct RestRef {
  Ref<Counted> owner;
  const Rest<R, MK, X>* k = nullptr;
  explicit operator bool() const noexcept { return k != nullptr; }
  const Rest<R, MK, X>* operator->() const noexcept { return k; }
  const Rest<R, MK, X>& operator*() const noexcept { return *k; }
};

template <class R, class MK, class X>
struct RestOwner {
  const StepRef<R, MK>* node = nullptr;
  const RestRef<R, MK, X>* cont = nullptr;
  RestRef<R, MK, X> retain(const Rest<R, MK, X>& k) const {
    if (node != nullptr) return {Ref<Counted>(*node), &k};
    return *cont;
  }
};

// The continuation the whole run was given.
struct FinalBase : Counted {};
using FinalRef = Ref<FinalBase>;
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
const Final<R, MK, X>& finalOf(const FinalRef& f) {
  return static_cast<const Final<R, MK, X>&>(*f);
}

template <class R, class MK, class X>
struct StepOf : Step<R, MK> {
  virtual void stepThen(Machine<R, MK>& mc, const StepRef<R, MK>& me, const Rest<R, MK, X>& k,
                        const RestOwner<R, MK, X>& own) const = 0;
};

template <class R, class MK>
struct Machine {
  Machine(StepRef<R, MK> n, FinalRef f) : cur(std::move(n)), final(std::move(f)) {}
  StepRef<R, MK> cur;
  FinalRef final;
  std::optional<Of<MK, R>> result;
};

template <class R, class MK>
Of<MK, R> runFrom(StepRef<R, MK> node, FinalRef final) {
  Machine<R, MK> mc(std::move(node), std::move(final));
  while (!mc.result) {
    StepRef<R, MK> n = std::move(mc.cur);
    n->step(mc, n);
  }
  return std::move(*mc.result);
}

// The rest of the computation, as handed to a step function: a continuation from X.
template <class R, class MK, class X>
struct Continuation {
  RestRef<R, MK, X> k;  // empty: the run's final continuation comes next
  FinalRef final;
  Of<MK, R> operator()(const X& x) const {
    if (k) return runFrom<R, MK>(k->apply(x), final);
    return finalOf<R, MK, X>(final).apply(x);
  }
};

template <class R, class MK, class X>
struct ResumeStep;

template <class R, class MK, class X>
struct PureStep : StepOf<R, MK, X> {
  explicit PureStep(X v) : x(std::move(v)) {}
  void step(Machine<R, MK>& mc, const StepRef<R, MK>&) const override {
    mc.result.emplace(finalOf<R, MK, X>(mc.final).apply(x));
  }
  void stepThen(Machine<R, MK>& mc, const StepRef<R, MK>&, const Rest<R, MK, X>& k,
                const RestOwner<R, MK, X>&) const override {
    mc.cur = k.apply(x);
  }
  X x;
};

template <class R, class MK, class X>
struct LiftStep : StepOf<R, MK, X> {
  explicit LiftStep(Of<MK, X> inner) : m(std::move(inner)) {}
  void step(Machine<R, MK>& mc, const StepRef<R, MK>&) const override {
    if constexpr (IsPeelable<MK>) {
      if (const auto* p = Peel<MK>::value(m)) {
        mc.result.emplace(finalOf<R, MK, X>(mc.final).apply(*p));
      } else {
        mc.result.emplace(Peel<MK>::template stop<R>(Peel<MK>::stopOf(m)));
      }
    } else {
      mc.result.emplace(Monad<MK>::bind(
          m, [fin = mc.final](const X& x) { return finalOf<R, MK, X>(fin).apply(x); }));
    }
  }
  void stepThen(Machine<R, MK>& mc, const StepRef<R, MK>&, const Rest<R, MK, X>& k,
                const RestOwner<R, MK, X>& own) const override {
    if constexpr (IsPeelable<MK>) {
      if (const auto* p = Peel<MK>::value(m)) {
        mc.cur = k.apply(*p);
      } else {
        mc.result.emplace(Peel<MK>::template stop<R>(Peel<MK>::stopOf(m)));
      }
    } else {
      mc.result.emplace(Monad<MK>::bind(m, [kr = own.retain(k), fin = mc.final](const X& x) {
        return runFrom<R, MK>(kr->apply(x), fin);
      }));
    }
  }
  Of<MK, X> m;
};

// A step given as a function of the rest of the computation.
template <class R, class MK, class X, class F>
struct PrimStep : StepOf<R, MK, X> {
  explicit PrimStep(F g) : f(std::move(g)) {}
  void step(Machine<R, MK>& mc, const StepRef<R, MK>&) const override {
    mc.result.emplace(f(Continuation<R, MK, X>{{}, mc.final}));
  }
  void stepThen(Machine<R, MK>& mc, const StepRef<R, MK>&, const Rest<R, MK, X>& k,
                const RestOwner<R, MK, X>& own) const override {
    mc.result.emplace(f(Continuation<R, MK, X>{own.retain(k), mc.final}));
  }
  F f;
};

// Resumes a captured continuation with x; whatever followed the jump is dropped.
template <class R, class MK, class X, class B>
struct JumpStep : StepOf<R, MK, B> {
  JumpStep(RestRef<R, MK, X> c, FinalRef f, X v)
      : k(std::move(c)), final(std::move(f)), x(std::move(v)) {}
  void step(Machine<R, MK>& mc, const StepRef<R, MK>&) const override { jump(mc); }
  void stepThen(Machine<R, MK>& mc, const StepRef<R, MK>&, const Rest<R, MK, B>&,
                const RestOwner<R, MK, B>&) const override {
    jump(mc);
  }
  void jump(Machine<R, MK>& mc) const {
    mc.final = final;
    if (k) {
      mc.cur = k->apply(x);
    } else {
      mc.result.emplace(finalOf<R, MK, X>(final).apply(x));
    }
  }
  RestRef<R, MK, X> k;
  FinalRef final;
  X x;
};

}  // namespace detail::cont

// The escape handed to the function of `callCC`: using it resumes the point where `callCC` gives
// its value.
template <class R, class MK, class X>
struct ContEscape {
  detail::cont::RestRef<R, MK, X> k;
  detail::cont::FinalRef final;
  template <class B = Unit>
  ContT<R, MK, B> operator()(const X& x) const {
    return ContT<R, MK, B>(detail::cont::StepRef<R, MK>(
        makeCounted<detail::cont::JumpStep<R, MK, X, B>>(k, final, x)));
  }
  template <class B>
  ContT<R, MK, B> to(const X& x) const {
    return operator()<B>(x);
  }
};

namespace detail::cont {

template <class R, class MK, class X, class F>
struct CallCCStep : StepOf<R, MK, X> {
  explicit CallCCStep(F g) : f(std::move(g)) {}
  void step(Machine<R, MK>& mc, const StepRef<R, MK>&) const override {
    mc.cur = f(ContEscape<R, MK, X>{{}, mc.final}).node();
  }
  void stepThen(Machine<R, MK>& mc, const StepRef<R, MK>&, const Rest<R, MK, X>& k,
                const RestOwner<R, MK, X>& own) const override {
    RestRef<R, MK, X> kr = own.retain(k);
    mc.cur = makeCounted<ResumeStep<R, MK, X>>(f(ContEscape<R, MK, X>{kr, mc.final}).node(), kr);
  }
  F f;
};

template <class R, class MK, class Y, class X>
struct ChainedRest : Counted, Rest<R, MK, Y> {
  ChainedRest(RestRef<R, MK, Y> a, RestRef<R, MK, X> b)
      : first(std::move(a)), second(std::move(b)) {}
  StepRef<R, MK> apply(const Y& y) const override {
    return makeCounted<ResumeStep<R, MK, X>>(first->apply(y), second);
  }
  RestRef<R, MK, Y> first;
  RestRef<R, MK, X> second;
};

template <class R, class MK, class Y, class X, class F>
struct BindStep : StepOf<R, MK, X>, Rest<R, MK, Y> {
  BindStep(StepRef<R, MK> first, F g) : m(std::move(first)), k(std::move(g)) {}
  StepRef<R, MK> apply(const Y& y) const override { return k(y).node(); }
  void step(Machine<R, MK>& mc, const StepRef<R, MK>& self) const override {
    static_cast<const StepOf<R, MK, Y>&>(*m).stepThen(mc, m, *this,
                                                      RestOwner<R, MK, Y>{&self, nullptr});
  }
  void stepThen(Machine<R, MK>& mc, const StepRef<R, MK>& me, const Rest<R, MK, X>& next,
                const RestOwner<R, MK, X>& own) const override {
    auto rest = makeCounted<ChainedRest<R, MK, Y, X>>(
        RestRef<R, MK, Y>{me, static_cast<const Rest<R, MK, Y>*>(this)}, own.retain(next));
    const Rest<R, MK, Y>* kr = rest.get();
    mc.cur = makeCounted<ResumeStep<R, MK, Y>>(m, RestRef<R, MK, Y>{std::move(rest), kr});
  }
  StepRef<R, MK> m;
  F k;
};

template <class R, class MK, class X>
struct ResumeStep : Step<R, MK> {
  ResumeStep(StepRef<R, MK> first, RestRef<R, MK, X> then)
      : m(std::move(first)), k(std::move(then)) {}
  void step(Machine<R, MK>& mc, const StepRef<R, MK>&) const override {
    static_cast<const StepOf<R, MK, X>&>(*m).stepThen(mc, m, *k, RestOwner<R, MK, X>{nullptr, &k});
  }
  StepRef<R, MK> m;
  RestRef<R, MK, X> k;
};

}  // namespace detail::cont

template <class R, class MK, class A>
class ContT {
 public:
  explicit ContT(detail::cont::StepRef<R, MK> n) : node_(std::move(n)) {}
  // The computation that hands the rest of the computation to f: f receives a function object
  // from A to an inner computation of R and gives an inner computation of R.
  template <class F>
    requires std::is_invocable_r_v<Of<MK, R>, const F&, detail::cont::Continuation<R, MK, A>>
  explicit ContT(F f) : node_(makeCounted<detail::cont::PrimStep<R, MK, A, F>>(std::move(f))) {}

  const detail::cont::StepRef<R, MK>& node() const& noexcept { return node_; }
  detail::cont::StepRef<R, MK> node() && noexcept { return std::move(node_); }

 private:
  detail::cont::StepRef<R, MK> node_;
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
    return ContT<R, MK, A>(detail::cont::StepRef<R, MK>(
        makeCounted<detail::cont::CallCCStep<R, MK, A, F>>(std::move(f))));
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
    return ContT<R, MK, B>(detail::cont::StepRef<R, MK>(
        makeCounted<detail::cont::PureStep<R, MK, B>>(std::forward<A>(a))));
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
    return MB(detail::cont::StepRef<R, MK>(
        makeCounted<detail::cont::BindStep<R, MK, A, B, F>>(m.node(), std::move(k))));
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
        detail::cont::StepRef<R, MK>(makeCounted<detail::cont::LiftStep<R, MK, A>>(m)));
  }
};

// Runs m with the continuation k (from A to an inner computation of R).
template <class R, class MK, class A, class F>
Of<MK, R> runContT(const ContT<R, MK, A>& m, F k) {
  return detail::cont::runFrom<R, MK>(
      m.node(),
      detail::cont::FinalRef(makeCounted<detail::cont::FinalFn<R, MK, A, F>>(std::move(k))));
}
// Runs m with the inner `pure` as the continuation.
template <class R, class MK>
Of<MK, R> evalContT(const ContT<R, MK, R>& m) {
  return runContT(m, [](const R& r) { return Applicative<MK>::pure(r); });
}

}  // namespace platform
