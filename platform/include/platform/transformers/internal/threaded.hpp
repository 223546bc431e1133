// platform/transformers/internal/threaded.hpp
//
// Not to be included directly; the engine of `StateT`, `StrictStateT` and `CPSWriterT`.
//
// A computation threading a value C (the state, or the log so far) over an inner computation MK is
// an immutable graph of nodes: a value, a step (C to an inner computation of the value and the new
// C), a lifted inner computation, a deferred computation, and a bind. `run` walks the graph in a
// loop: a bind whose first part is itself a bind is re-associated on the fly, so left- and
// right-nested chains both run with constant C++ stack depth. Over an inner computation that can be
// looked into at once (`Peel`: Identity, Maybe, Either) the whole run is that loop; over any other
// the loop stops at the first step, hands the rest to the inner bind, and resumes from there (over
// `IO` and the trampolined transformers this again runs with constant depth).
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/monad.hpp>
#include <platform/transformers/internal/peel.hpp>
#include <platform/transformers/internal/shared.hpp>

namespace platform::detail::threaded {

template <class C, class MK>
struct Ctx;

template <class C, class MK>
struct Base {
  virtual ~Base() = default;
  // Runs this node as the whole rest of the computation.
  virtual void step(Ctx<C, MK>& ctx, const std::shared_ptr<const Base>& self) const = 0;
};
template <class C, class MK>
using Rc = std::shared_ptr<const Base<C, MK>>;

// A continuation: the node that follows a value.
template <class C, class MK, class X>
struct Cont {
  virtual ~Cont() = default;
  virtual Rc<C, MK> apply(const X& x) const = 0;
};
template <class C, class MK, class X>
using ContRc = std::shared_ptr<const Cont<C, MK, X>>;

// How to keep a continuation alive past the current step: it is a part of a node, or shared.
template <class C, class MK, class X>
struct ContOwner {
  const Rc<C, MK>* node = nullptr;
  const ContRc<C, MK, X>* cont = nullptr;
  ContRc<C, MK, X> retain(const Cont<C, MK, X>& k) const {
    if (node != nullptr) return ContRc<C, MK, X>(*node, &k);
    return *cont;
  }
};

template <class C, class MK, class X>
struct Node : Base<C, MK> {
  // Runs this node followed by k.
  virtual void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>& me, const Cont<C, MK, X>& k,
                        const ContOwner<C, MK, X>& own) const = 0;
};

enum class Status { Running, Value, Inner, Stop, Pending };

template <class C, class MK>
struct Ctx {
  Ctx(Rc<C, MK> n, C s, void* v, void* i) : cur(std::move(n)), c(std::move(s)), value(v), inner(i) {}
  Rc<C, MK> cur;
  C c;
  Status status = Status::Running;
  void* value;  // std::optional<A>* of the run: the last node was a value
  void* inner;  // std::optional<Of<MK, std::pair<A, C>>>*: the last node was an inner computation
  std::optional<typename StopType<MK>::type> stop;
  std::optional<Of<MK, std::pair<Rc<C, MK>, C>>> pending;
};

template <class C, class MK, class X>
struct BindTopNode;

template <class C, class MK, class X>
struct PureNode final : Node<C, MK, X> {
  explicit PureNode(X v) : x(std::move(v)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    static_cast<std::optional<X>*>(ctx.value)->emplace(x);
    ctx.status = Status::Value;
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>&) const override {
    ctx.cur = k.apply(x);
  }
  X x;
};

// A step: f maps the threaded value to an inner computation of (value, new threaded value).
template <class C, class MK, class X, class F>
struct PrimNode final : Node<C, MK, X> {
  using Inner = Of<MK, std::pair<X, C>>;
  explicit PrimNode(F g) : f(std::move(g)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    static_cast<std::optional<Inner>*>(ctx.inner)->emplace(f(std::as_const(ctx.c)));
    ctx.status = Status::Inner;
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    Inner mx = f(std::as_const(ctx.c));
    if constexpr (IsPeelable<MK>) {
      if (auto* p = Peel<MK>::value(mx)) {
        ctx.c = std::move(p->second);
        ctx.cur = k.apply(p->first);
      } else {
        ctx.stop.emplace(Peel<MK>::stopOf(mx));
        ctx.status = Status::Stop;
      }
    } else {
      ctx.pending.emplace(Functor<MK>::fmap(
          [kr = own.retain(k)](const std::pair<X, C>& p) {
            return std::pair<Rc<C, MK>, C>(kr->apply(p.first), p.second);
          },
          mx));
      ctx.status = Status::Pending;
    }
  }
  F f;
};

// An inner computation; the threaded value is unchanged.
template <class C, class MK, class X>
struct LiftNode final : Node<C, MK, X> {
  explicit LiftNode(Of<MK, X> inner) : m(std::move(inner)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    static_cast<std::optional<Of<MK, std::pair<X, C>>>*>(ctx.inner)
        ->emplace(Functor<MK>::fmap([c = ctx.c](const X& x) { return std::pair<X, C>(x, c); }, m));
    ctx.status = Status::Inner;
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    if constexpr (IsPeelable<MK>) {
      if (const auto* p = Peel<MK>::value(m)) {
        ctx.cur = k.apply(*p);
      } else {
        ctx.stop.emplace(Peel<MK>::stopOf(m));
        ctx.status = Status::Stop;
      }
    } else {
      ctx.pending.emplace(Functor<MK>::fmap(
          [kr = own.retain(k), c = ctx.c](const X& x) {
            return std::pair<Rc<C, MK>, C>(kr->apply(x), c);
          },
          m));
      ctx.status = Status::Pending;
    }
  }
  Of<MK, X> m;
};

// The computation f builds when the step is reached.
template <class C, class MK, class X, class F>
struct SuspendNode final : Node<C, MK, X> {
  explicit SuspendNode(F g) : f(std::move(g)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override { ctx.cur = f(); }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    ctx.cur = makePooled<BindTopNode<C, MK, X>>(f(), own.retain(k));
  }
  F f;
};

// Two continuations in a row.
template <class C, class MK, class Y, class X>
struct ComposeCont final : Cont<C, MK, Y> {
  ComposeCont(ContRc<C, MK, Y> a, ContRc<C, MK, X> b) : first(std::move(a)), second(std::move(b)) {}
  Rc<C, MK> apply(const Y& y) const override {
    return makePooled<BindTopNode<C, MK, X>>(first->apply(y), second.ptr());
  }
  Held<Cont<C, MK, Y>> first;
  Held<Cont<C, MK, X>> second;
};

// m followed by the user's continuation k (a function from Y to a computation of X).
template <class C, class MK, class Y, class X, class F>
struct BindNode final : Node<C, MK, X>, Cont<C, MK, Y> {
  BindNode(Rc<C, MK> first, F g) : m(std::move(first)), k(std::move(g)) {}
  Rc<C, MK> apply(const Y& y) const override { return k(y).node(); }
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>& self) const override {
    static_cast<const Node<C, MK, Y>&>(*m).stepWith(ctx, m.ptr(), *this,
                                                    ContOwner<C, MK, Y>{&self, nullptr});
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>& me, const Cont<C, MK, X>& next,
                const ContOwner<C, MK, X>& own) const override {
    // (m >>= k) >>= next  becomes  m >>= (\y -> k y >>= next)
    ctx.cur = makePooled<BindTopNode<C, MK, Y>>(
        m.ptr(), makePooled<ComposeCont<C, MK, Y, X>>(
                     ContRc<C, MK, Y>(me, static_cast<const Cont<C, MK, Y>*>(this)),
                     own.retain(next)));
  }
  Held<Base<C, MK>> m;
  F k;
};

// A re-associated bind; it only ever runs as the whole rest of the computation.
template <class C, class MK, class X>
struct BindTopNode final : Base<C, MK> {
  BindTopNode(Rc<C, MK> first, ContRc<C, MK, X> then) : m(std::move(first)), k(std::move(then)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    static_cast<const Node<C, MK, X>&>(*m).stepWith(ctx, m.ptr(), *k,
                                                    ContOwner<C, MK, X>{nullptr, &k.ptr()});
  }
  Held<Base<C, MK>> m;
  Held<Cont<C, MK, X>> k;
};

// Runs the computation of node from c: an inner computation of (value, final c).
template <class A, class C, class MK>
Of<MK, std::pair<A, C>> run(Rc<C, MK> node, C c) {
  std::optional<A> value;
  std::optional<Of<MK, std::pair<A, C>>> inner;
  Ctx<C, MK> ctx(std::move(node), std::move(c), &value, &inner);
  while (ctx.status == Status::Running) {
    Rc<C, MK> n = std::move(ctx.cur);
    n->step(ctx, n);
  }
  switch (ctx.status) {
    case Status::Value:
      return Applicative<MK>::pure(std::pair<A, C>(std::move(*value), std::move(ctx.c)));
    case Status::Inner:
      return std::move(*inner);
    case Status::Stop:
      if constexpr (IsPeelable<MK>) {
        return Peel<MK>::template stop<std::pair<A, C>>(*ctx.stop);
      } else {
        unreachable();
      }
    case Status::Pending:
      if constexpr (!IsPeelable<MK>) {
        return Monad<MK>::bind(*ctx.pending, [](const std::pair<Rc<C, MK>, C>& nc) {
          return run<A, C, MK>(nc.first, nc.second);
        });
      } else {
        unreachable();
      }
    case Status::Running:
      break;
  }
  unreachable();
}

// The common part of the typed computations over the engine.
template <class C, class MK, class A>
class Prog {
 public:
  explicit Prog(Rc<C, MK> n) : node_(std::move(n)) {}
  const Rc<C, MK>& node() const& noexcept { return node_.ptr(); }
  Rc<C, MK> node() && noexcept { return node_.take(); }

 private:
  Held<Base<C, MK>> node_;
};

template <class C, class MK, class A>
Rc<C, MK> pureNode(A a) {
  return makePooled<PureNode<C, MK, A>>(std::move(a));
}
template <class X, class C, class MK, class F>
Rc<C, MK> primNode(F f) {
  return makePooled<PrimNode<C, MK, X, F>>(std::move(f));
}
template <class C, class MK, class X>
Rc<C, MK> liftNode(Of<MK, X> m) {
  return makePooled<LiftNode<C, MK, X>>(std::move(m));
}
template <class X, class C, class MK, class F>
Rc<C, MK> suspendNode(F f) {
  return makePooled<SuspendNode<C, MK, X, F>>(std::move(f));
}

// Functor, Applicative and Monad of a tag K over the engine (C threaded over MK).
template <class K, class C, class MK>
struct ThreadedMonad {
  template <class A>
  static Of<K, std::decay_t<A>> pure(A&& a) {
    using B = std::decay_t<A>;
    return Of<K, B>(pureNode<C, MK, B>(std::forward<A>(a)));
  }
  template <class MA, class F>
  static auto bind(const MA& m, F k) {
    using A = ValueOf_t<MA>;
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    static_assert(std::is_same_v<KindOf_t<MB>, K>, "bind needs a continuation of the same computation type");
    using B = ValueOf_t<MB>;
    return MB(makePooled<BindNode<C, MK, A, B, F>>(m.node(), std::move(k)));
  }
  template <class MA, class MB>
  static MB then(const MA& m, const MB& n) {
    return bind(m, [n](const ValueOf_t<MA>&) { return n; });
  }
  template <class F, class MA>
  static auto fmap(F f, const MA& m) {
    using A = ValueOf_t<MA>;
    using B = ResultOf<F, A>;
    return bind(m, [f = std::move(f)](const A& a) { return Of<K, B>(pureNode<C, MK, B>(f(a))); });
  }
};

}  // namespace platform::detail::threaded
