// platform/control/detail/threaded.hpp
//
// Not to be included directly; the threading engine. It runs the computations of `StateT`,
// `StrictStateT`, the three `WriterT` forms, the three `RWST` forms, `AccumT` and `ReaderT`, and
// the deferred form of an eager inner computation (`Deferred`) on which `ExceptT`, `MaybeT`,
// `IdentityT` and `SelectT` build.
//
// A computation threading a context C (the state, the log so far, the accumulated total, or
// nothing) over an inner computation MK is an immutable graph of nodes: a value, a step (C to an
// inner computation of the value and the new C), a lifted inner computation, a deferred
// computation, a bind, and the environment nodes below. `run` walks the graph in a loop: a bind
// whose first part is itself a bind is re-associated on the fly, so left- and right-nested chains
// both run with constant C++ stack depth. Over an inner computation that can be looked into at once
// (`Peel`: Identity, Maybe, Either) the whole run is that loop; over any other the loop stops at
// the first inner step, hands the rest to the inner bind, and resumes from there. Over an inner
// computation whose binds only build and whose run is a loop (`IsTrampolined`: IO and every
// transformer) this again runs with constant depth.
//
// Nodes are counted nodes of the substrate (`platform::Counted`, `platform::Ref`, made by
// `platform::makeCounted`): a node whose count is 1 is released without an atomic
// read-modify-write, and long chains are destroyed in a loop. A bind over a peelable MK copies a
// first part that is a small trivially copyable value or step into itself: the step a loop binds at
// every turn then costs no reference counting. A bind whose continuation gives a bind of its own
// type (a loop written with bind) runs that one in place, without a round through the run loop.
//
// An environment (of `ReaderT` and `RWST`) is dynamically scoped: running a computation in r is a
// scope node that pushes the scope {key, r} for the run of its body and pops it after; a node that
// reads the environment finds the innermost scope of its own key.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/control/detail/peel.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/counted.hpp>

// Inlining a bind's whole continuation into its call pays in optimised builds; under the
// sanitizers it multiplies the compile time of code with many binds and checks nothing more.
#if defined(__SANITIZE_ADDRESS__)
#define FOUNDRY_THREADED_FLATTEN
#else
#define FOUNDRY_THREADED_FLATTEN [[gnu::flatten]]
#endif

namespace platform::detail::threaded {

// ---- Environment scopes ------------------------------------------------------------------------

// One scope of a run's environment: the key of the layer it belongs to, and the enclosing scopes.
struct EnvScope : Counted {
  EnvScope(const void* k, Ref<EnvScope> up) : key(k), parent(std::move(up)) {}
  const void* key;
  Ref<EnvScope> parent;
};
template <class R>
struct EnvValue : EnvScope {
  EnvValue(const void* k, Ref<EnvScope> up, R value)
      : EnvScope(k, std::move(up)), r(std::move(value)) {}
  R r;
};
using Env = Ref<EnvScope>;

// The key of the environment of the layer tag K.
template <class K>
inline constexpr char envKey = 0;

// ---- Nodes -------------------------------------------------------------------------------------

template <class C, class MK>
struct Run;

template <class C, class MK>
struct Node : Counted {
  // Runs this node as the whole rest of the computation.
  virtual void step(Run<C, MK>& run, const Ref<Node>& self) const = 0;
  // Set by the binds, which recognise a bind of their own type (a loop of binds).
  const void* mark = nullptr;
};
template <class C, class MK>
using NodeRef = Ref<Node<C, MK>>;

// A continuation: the node that follows a value.
template <class C, class MK, class X>
struct Cont {
  virtual NodeRef<C, MK> apply(const X& x) const = 0;

 protected:
  ~Cont() = default;
};
// A continuation kept alive by its owner (itself, or the node it is a part of).
template <class C, class MK, class X>
struct ContRef {
  Ref<Counted> owner;
  const Cont<C, MK, X>* k = nullptr;
};

// How to keep a continuation alive past the current step: it is a part of a node, or shared.
template <class C, class MK, class X>
struct ContOwner {
  const NodeRef<C, MK>* node = nullptr;
  const ContRef<C, MK, X>* cont = nullptr;
  ContRef<C, MK, X> retain(const Cont<C, MK, X>& k) const {
    if (node != nullptr) return {Ref<Counted>(*node), &k};
    return *cont;
  }
};

// A node that gives a value of type X.
template <class C, class MK, class X>
struct NodeOf : Node<C, MK> {
  // Runs this node followed by k.
  virtual void stepWith(Run<C, MK>& run, const NodeRef<C, MK>& me, const Cont<C, MK, X>& k,
                        const ContOwner<C, MK, X>& own) const = 0;
  // A node that gives its value at once runs here: the value is left in out, or the run stops.
  // False, having done nothing: run the node with `stepWith`.
  virtual bool produce(Run<C, MK>&, std::optional<X>&) const { return false; }

  // A node whose value comes from small trivially copyable data (a value, or a step over a
  // peelable MK) describes it, so that a bind can keep a copy of the data instead of a reference:
  // `produce` runs on a copy of the kEmbedRoom bytes at `embedData`.
  struct Embed {
    bool (*produce)(const void* data, Run<C, MK>& run, std::optional<X>& out);
  };
  const Embed* embed = nullptr;
  const void* embedData = nullptr;
};

enum class Status { Running, Value, Inner, Stop, Pending };

// The state of one run.
template <class C, class MK>
struct Run {
  Run(NodeRef<C, MK> n, C s, void* v, void* i, Env e)
      : cur(std::move(n)), c(std::move(s)), value(v), inner(i), env(std::move(e)) {}
  NodeRef<C, MK> cur;
  C c;
  Status status = Status::Running;
  void* value;  // std::optional<A>* of the run: the last node was a value
  void* inner;  // std::optional<Of<MK, std::pair<A, C>>>*: the last node was an inner computation
  Env env;      // the environment scopes in scope
  std::optional<typename StopType<MK>::type> stop;
  std::optional<Of<MK, std::pair<NodeRef<C, MK>, C>>> pending;
};

// The room a bind keeps for a copied first part, and whether data of type D fits it. Such data is
// followed in its node by `EmbedPad`, so that the kEmbedRoom bytes from its start lie inside the
// node and a bind copies a fixed size.
inline constexpr std::size_t kEmbedRoom = 32;
template <class MK, class D>
inline constexpr bool kEmbeddable = IsPeelable<MK> && std::is_trivially_copyable_v<D> &&
                                    sizeof(D) <= kEmbedRoom && alignof(D) <= 16;
template <std::size_t N>
struct Pad {
  unsigned char bytes[N] = {};
};
template <>
struct Pad<0> {};
template <class MK, class D>
using EmbedPad = Pad<kEmbeddable<MK, D> ? kEmbedRoom - (sizeof(D) + 7) / 8 * 8 : 0>;

// Marks node (whose data d is followed by its `EmbedPad`) as copyable into a bind.
template <class MK, class D, class N>
void offerEmbed(N& node, const D& d) {
  if constexpr (kEmbeddable<MK, D>) {
    node.embed = &N::kEmbed;
    node.embedData = &d;
  }
}

// A node followed by a continuation: a re-associated bind, which only ever runs as the whole rest
// of the computation.
template <class C, class MK, class X>
struct ThenNode : Node<C, MK> {
  ThenNode(NodeRef<C, MK> first, ContRef<C, MK, X> then)
      : m(std::move(first)), k(std::move(then)) {}
  void step(Run<C, MK>& run, const NodeRef<C, MK>&) const override {
    const auto& first = static_cast<const NodeOf<C, MK, X>&>(*m);
    std::optional<X> x;
    if (first.produce(run, x)) {
      if (x) run.cur = k.k->apply(*x);
      return;
    }
    first.stepWith(run, m, *k.k, ContOwner<C, MK, X>{nullptr, &k});
  }
  NodeRef<C, MK> m;
  ContRef<C, MK, X> k;
};

template <class C, class MK, class X>
NodeRef<C, MK> thenNode(NodeRef<C, MK> first, ContRef<C, MK, X> then) {
  return makeCounted<ThenNode<C, MK, X>>(std::move(first), std::move(then));
}

template <class C, class MK, class X>
struct PureNode : NodeOf<C, MK, X> {
  explicit PureNode(X v) : x(std::move(v)) { offerEmbed<MK>(*this, x); }
  static bool produceCopy(const void* data, Run<C, MK>&, std::optional<X>& out) {
    out.emplace(*std::launder(static_cast<const X*>(data)));
    return true;
  }
  static constexpr typename NodeOf<C, MK, X>::Embed kEmbed{&produceCopy};
  void step(Run<C, MK>& run, const NodeRef<C, MK>&) const override {
    static_cast<std::optional<X>*>(run.value)->emplace(x);
    run.status = Status::Value;
  }
  void stepWith(Run<C, MK>& run, const NodeRef<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>&) const override {
    run.cur = k.apply(x);
  }
  bool produce(Run<C, MK>&, std::optional<X>& out) const override {
    out.emplace(x);
    return true;
  }
  X x;
  [[no_unique_address]] EmbedPad<MK, X> pad;
};

// A step: f maps the threaded context to an inner computation of (value, new context).
template <class C, class MK, class X, class F>
struct PrimNode : NodeOf<C, MK, X> {
  using Inner = Of<MK, std::pair<X, C>>;
  explicit PrimNode(F g) : f(std::move(g)) { offerEmbed<MK>(*this, f); }
  void step(Run<C, MK>& run, const NodeRef<C, MK>&) const override {
    static_cast<std::optional<Inner>*>(run.inner)->emplace(f(std::as_const(run.c)));
    run.status = Status::Inner;
  }
  void stepWith(Run<C, MK>& run, const NodeRef<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    if constexpr (IsPeelable<MK>) {
      std::optional<X> x;
      produceWith(f, run, x);
      if (x) run.cur = k.apply(*x);
    } else {
      Inner mx = f(std::as_const(run.c));
      run.pending.emplace(Functor<MK>::fmap(
          [kr = own.retain(k)](const std::pair<X, C>& p) {
            return std::pair<NodeRef<C, MK>, C>(kr.k->apply(p.first), p.second);
          },
          mx));
      run.status = Status::Pending;
    }
  }
  bool produce(Run<C, MK>& run, std::optional<X>& out) const override {
    return produceWith(f, run, out);
  }
  static bool produceCopy(const void* data, Run<C, MK>& run, std::optional<X>& out) {
    return produceWith(*std::launder(static_cast<const F*>(data)), run, out);
  }
  static constexpr typename NodeOf<C, MK, X>::Embed kEmbed{&produceCopy};
  static bool produceWith(const F& f, Run<C, MK>& run, std::optional<X>& out) {
    if constexpr (IsPeelable<MK>) {
      Inner mx = f(std::as_const(run.c));
      if (auto* p = Peel<MK>::value(mx)) {
        run.c = std::move(p->second);
        out.emplace(std::move(p->first));
      } else {
        run.stop.emplace(Peel<MK>::stopOf(mx));
        run.status = Status::Stop;
      }
      return true;
    } else {
      return false;
    }
  }
  F f;
  [[no_unique_address]] EmbedPad<MK, F> pad;
};

// An inner computation; the threaded context is unchanged.
template <class C, class MK, class X>
struct LiftNode : NodeOf<C, MK, X> {
  explicit LiftNode(Of<MK, X> inner) : m(std::move(inner)) { offerEmbed<MK>(*this, m); }
  void step(Run<C, MK>& run, const NodeRef<C, MK>&) const override {
    static_cast<std::optional<Of<MK, std::pair<X, C>>>*>(run.inner)->emplace(
        Functor<MK>::fmap([c = run.c](const X& x) { return std::pair<X, C>(x, c); }, m));
    run.status = Status::Inner;
  }
  void stepWith(Run<C, MK>& run, const NodeRef<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    if constexpr (IsPeelable<MK>) {
      std::optional<X> x;
      produceWith(m, run, x);
      if (x) run.cur = k.apply(*x);
    } else {
      run.pending.emplace(Functor<MK>::fmap(
          [kr = own.retain(k), c = run.c](const X& x) {
            return std::pair<NodeRef<C, MK>, C>(kr.k->apply(x), c);
          },
          m));
      run.status = Status::Pending;
    }
  }
  bool produce(Run<C, MK>& run, std::optional<X>& out) const override {
    return produceWith(m, run, out);
  }
  static bool produceCopy(const void* data, Run<C, MK>& run, std::optional<X>& out) {
    return produceWith(*std::launder(static_cast<const Of<MK, X>*>(data)), run, out);
  }
  static constexpr typename NodeOf<C, MK, X>::Embed kEmbed{&produceCopy};
  static bool produceWith(const Of<MK, X>& m, Run<C, MK>& run, std::optional<X>& out) {
    if constexpr (IsPeelable<MK>) {
      if (const auto* p = Peel<MK>::value(m)) {
        out.emplace(*p);
      } else {
        run.stop.emplace(Peel<MK>::stopOf(m));
        run.status = Status::Stop;
      }
      return true;
    } else {
      return false;
    }
  }
  Of<MK, X> m;
  [[no_unique_address]] EmbedPad<MK, Of<MK, X>> pad;
};

// Runs the node n followed by k, from the current step.
template <class C, class MK, class X>
void continueWith(Run<C, MK>& run, NodeRef<C, MK> n, const Cont<C, MK, X>& k,
                  const ContOwner<C, MK, X>& own) {
  std::optional<X> x;
  if (static_cast<const NodeOf<C, MK, X>&>(*n).produce(run, x)) {
    if (x) run.cur = k.apply(*x);
    return;
  }
  run.cur = thenNode<C, MK, X>(std::move(n), own.retain(k));
}

// The node f makes when the step is reached (f gives a node giving X).
template <class C, class MK, class X, class F>
struct SuspendNode : NodeOf<C, MK, X> {
  explicit SuspendNode(F g) : f(std::move(g)) {}
  void step(Run<C, MK>& run, const NodeRef<C, MK>&) const override { run.cur = f(); }
  void stepWith(Run<C, MK>& run, const NodeRef<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    continueWith(run, f(), k, own);
  }
  F f;
};

// Two continuations in a row.
template <class C, class MK, class Y, class X>
struct ComposeCont : Counted, Cont<C, MK, Y> {
  ComposeCont(ContRef<C, MK, Y> a, ContRef<C, MK, X> b)
      : first(std::move(a)), second(std::move(b)) {}
  NodeRef<C, MK> apply(const Y& y) const override {
    return thenNode<C, MK, X>(first.k->apply(y), second);
  }
  ContRef<C, MK, Y> first;
  ContRef<C, MK, X> second;
};

// m followed by a continuation from Y: what a bind does but for calling its continuation, shared by
// every bind from Y to X. A first part that offers its data (`NodeOf::Embed`) is copied into the
// bind, which then holds no reference to it.
template <class C, class MK, class Y, class X>
struct BindBase : NodeOf<C, MK, X>, Cont<C, MK, Y> {
  static constexpr std::size_t kRoom = IsPeelable<MK> ? kEmbedRoom : 1;
  explicit BindBase(const NodeRef<C, MK>& m) {
    const auto& node = static_cast<const NodeOf<C, MK, Y>&>(*m);
    if constexpr (IsPeelable<MK>) {
      if (const auto* e = node.embed) {
        std::memcpy(room_, node.embedData, kEmbedRoom);
        produce_ = e->produce;
        return;
      }
    }
    first_ = &node;
    m_ = m;
  }
  // Runs the first part if it gives its value at once (see `NodeOf::produce`).
  bool produceFirst(Run<C, MK>& run, std::optional<Y>& y) const {
    if (produce_ != nullptr) return produce_(room_, run, y);
    return first_->produce(run, y);
  }
  // Runs the first part as a node, this bind's continuation after it.
  void stepFirst(Run<C, MK>& run, const NodeRef<C, MK>& self) const {
    first_->stepWith(run, m_, *this, ContOwner<C, MK, Y>{&self, nullptr});
  }
  void stepWith(Run<C, MK>& run, const NodeRef<C, MK>& me, const Cont<C, MK, X>& next,
                const ContOwner<C, MK, X>& own) const override {
    std::optional<Y> y;
    if (produceFirst(run, y)) {
      if (y) continueWith(run, this->apply(*y), next, own);
      return;
    }
    // (m >>= k) >>= next  becomes  m >>= (\y -> k y >>= next)
    auto rest = makeCounted<ComposeCont<C, MK, Y, X>>(
        ContRef<C, MK, Y>{me, static_cast<const Cont<C, MK, Y>*>(this)}, own.retain(next));
    const Cont<C, MK, Y>* kr = rest.get();
    run.cur = thenNode<C, MK, Y>(m_, ContRef<C, MK, Y>{std::move(rest), kr});
  }

  // The first part: its copied data and how to run it, or the node.
  bool (*produce_)(const void*, Run<C, MK>&, std::optional<Y>&) = nullptr;
  alignas(16) unsigned char room_[kRoom];
  const NodeOf<C, MK, Y>* first_ = nullptr;
  NodeRef<C, MK> m_;
};

// m followed by the user's continuation k (a function from Y to a computation of X).
template <class C, class MK, class Y, class X, class F>
struct BindNode : BindBase<C, MK, Y, X> {
  BindNode(const NodeRef<C, MK>& m, F g) : BindBase<C, MK, Y, X>(m), k(std::move(g)) {
    this->mark = &kMark;
  }
  NodeRef<C, MK> apply(const Y& y) const override { return k(y).node(); }
  // The computation after y, with the continuation and the bind it usually makes inlined.
  FOUNDRY_THREADED_FLATTEN NodeRef<C, MK> follow(const Y& y) const { return k(y).node(); }
  // A bind whose continuation gives another bind of this type (a loop written with bind) runs
  // the next one here, without going back through the run loop.
  void step(Run<C, MK>& run, const NodeRef<C, MK>& self) const override {
    const BindNode* b = this;
    NodeRef<C, MK> held;  // owns b once it is not this
    for (;;) {
      std::optional<Y> y;
      if (!b->produceFirst(run, y)) {
        if (b == this) {
          this->stepFirst(run, self);
        } else {
          run.cur = std::move(held);
        }
        return;
      }
      if (!y) return;  // stopped
      NodeRef<C, MK> next = b->follow(*y);
      if (next->mark != &kMark) {
        run.cur = std::move(next);
        return;
      }
      dropOwn(held);
      held = std::move(next);
      b = static_cast<const BindNode*>(held.get());
    }
  }

  static constexpr char kMark = 0;
  // Releases r, a bind of this type, destroying it directly when it is the last reference.
  static void dropOwn(NodeRef<C, MK>& r) noexcept {
    if (const Node<C, MK>* p = r.leak()) {
      if (p->unref()) static_cast<const Pooled<BindNode>*>(p)->Pooled<BindNode>::destroy();
    }
  }
  F k;
};

// ---- Environment nodes -------------------------------------------------------------------------

template <class R, class C, class MK>
const R& envOf(const Run<C, MK>& run, const void* key) {
  for (const EnvScope* f = run.env.get(); f != nullptr; f = f->parent.get()) {
    if (f->key == key) return static_cast<const EnvValue<R>*>(f)->r;
  }
  FOUNDRY_CONTROL_UNREACHABLE("a computation reading an environment runs only inside its scope");
}

// The node f makes from the environment R of the layer tag K when the step is reached.
template <class C, class MK, class X, class K, class R, class F>
struct AskNode : NodeOf<C, MK, X> {
  explicit AskNode(F g) : f(std::move(g)) {}
  void step(Run<C, MK>& run, const NodeRef<C, MK>&) const override {
    run.cur = f(envOf<R>(run, &envKey<K>));
  }
  void stepWith(Run<C, MK>& run, const NodeRef<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    continueWith(run, f(envOf<R>(run, &envKey<K>)), k, own);
  }
  F f;
};

// Puts back the scopes of the enclosing environment, then continues with next.
template <class C, class MK, class X>
struct RestoreNode : Node<C, MK> {
  RestoreNode(Env e, X v, ContRef<C, MK, X> n)
      : saved(std::move(e)), x(std::move(v)), next(std::move(n)) {}
  void step(Run<C, MK>& run, const NodeRef<C, MK>&) const override {
    run.env = saved;
    run.cur = next.k->apply(x);
  }
  Env saved;
  X x;
  ContRef<C, MK, X> next;
};
template <class C, class MK, class X>
struct RestoreCont : Counted, Cont<C, MK, X> {
  RestoreCont(Env e, ContRef<C, MK, X> n) : saved(std::move(e)), next(std::move(n)) {}
  NodeRef<C, MK> apply(const X& x) const override {
    return makeCounted<RestoreNode<C, MK, X>>(saved, x, next);
  }
  Env saved;
  ContRef<C, MK, X> next;
};

// m run with the environment r of the layer tag K in scope.
template <class C, class MK, class X, class K, class R>
struct ScopeNode : NodeOf<C, MK, X> {
  ScopeNode(R value, NodeRef<C, MK> body) : r(std::move(value)), m(std::move(body)) {}
  void step(Run<C, MK>& run, const NodeRef<C, MK>&) const override {
    run.env = makeCounted<EnvValue<R>>(&envKey<K>, std::move(run.env), r);
    run.cur = m;
  }
  void stepWith(Run<C, MK>& run, const NodeRef<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    Ref<RestoreCont<C, MK, X>> back = makeCounted<RestoreCont<C, MK, X>>(run.env, own.retain(k));
    const Cont<C, MK, X>* kb = back.get();
    run.env = makeCounted<EnvValue<R>>(&envKey<K>, std::move(run.env), r);
    run.cur = thenNode<C, MK, X>(m, ContRef<C, MK, X>{std::move(back), kb});
  }
  R r;
  NodeRef<C, MK> m;
};

// ---- Running -----------------------------------------------------------------------------------

// Runs the computation of node from c with the scopes env in scope: an inner computation of
// (value, final c).
template <class A, class C, class MK>
Of<MK, std::pair<A, C>> run(NodeRef<C, MK> node, C c, Env env = Env()) {
  std::optional<A> value;
  std::optional<Of<MK, std::pair<A, C>>> inner;
  Run<C, MK> r(std::move(node), std::move(c), &value, &inner, std::move(env));
  while (r.status == Status::Running) {
    NodeRef<C, MK> n = std::move(r.cur);
    n->step(r, n);
  }
  switch (r.status) {
    case Status::Value:
      return Applicative<MK>::pure(std::pair<A, C>(std::move(*value), std::move(r.c)));
    case Status::Inner:
      return std::move(*inner);
    case Status::Stop:
      if constexpr (IsPeelable<MK>) {
        return Peel<MK>::template stop<std::pair<A, C>>(*r.stop);
      } else {
        FOUNDRY_CONTROL_UNREACHABLE("only a peelable inner computation stops a run");
      }
    case Status::Pending:
      if constexpr (!IsPeelable<MK>) {
        return Monad<MK>::bind(*r.pending,
                               [env = std::move(r.env)](const std::pair<NodeRef<C, MK>, C>& nc) {
                                 return run<A, C, MK>(nc.first, nc.second, env);
                               });
      } else {
        FOUNDRY_CONTROL_UNREACHABLE("a peelable inner computation leaves no pending step");
      }
    case Status::Running:
      break;
  }
  FOUNDRY_CONTROL_UNREACHABLE(
      "a run ends with a value, an inner computation, a stop or a pending step");
}

// The scopes of a run started in the environment r of the layer tag K.
template <class K, class R>
Env envWith(R r) {
  return makeCounted<EnvValue<R>>(&envKey<K>, Env(), std::move(r));
}

// The common part of the typed computations over the engine.
template <class C, class MK, class A>
class Threaded {
 public:
  using engine_context = C;
  using engine_inner = MK;
  explicit Threaded(NodeRef<C, MK> n) : node_(std::move(n)) {}
  const NodeRef<C, MK>& node() const& noexcept { return node_; }
  NodeRef<C, MK> node() && noexcept { return std::move(node_); }

 private:
  NodeRef<C, MK> node_;
};

// The computations of a tag K that run on this engine (their type derives from `Threaded`).
template <class C, class MK, class A>
Threaded<C, MK, A> threadedOf(const Threaded<C, MK, A>&);
template <class K>
concept IsThreaded = requires(const Of<K, Unit>& m) { threaded::threadedOf(m); };
template <class K>
using ThreadedOf = decltype(threaded::threadedOf(std::declval<const Of<K, Unit>&>()));

template <class C, class MK, class A>
NodeRef<C, MK> pureNode(A a) {
  return makeCounted<PureNode<C, MK, A>>(std::move(a));
}
template <class X, class C, class MK, class F>
NodeRef<C, MK> primNode(F f) {
  return makeCounted<PrimNode<C, MK, X, F>>(std::move(f));
}
template <class C, class MK, class X>
NodeRef<C, MK> liftNode(Of<MK, X> m) {
  return makeCounted<LiftNode<C, MK, X>>(std::move(m));
}
template <class X, class C, class MK, class F>
NodeRef<C, MK> suspendNode(F f) {
  return makeCounted<SuspendNode<C, MK, X, F>>(std::move(f));
}
// The node f makes from the environment R of the layer tag K (f gives a node giving X).
template <class X, class K, class R, class C, class MK, class F>
NodeRef<C, MK> askNode(F f) {
  return makeCounted<AskNode<C, MK, X, K, R, F>>(std::move(f));
}
// The node body run with the environment r of the layer tag K.
template <class X, class K, class R, class C, class MK>
NodeRef<C, MK> scopeNode(R r, NodeRef<C, MK> body) {
  return makeCounted<ScopeNode<C, MK, X, K, R>>(std::move(r), std::move(body));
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
    static_assert(std::is_same_v<KindOf_t<MB>, K>,
                  "bind needs a continuation of the same computation type");
    using B = ValueOf_t<MB>;
    return MB(NodeRef<C, MK>(makeCounted<BindNode<C, MK, A, B, F>>(m.node(), std::move(k))));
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

// ---- The deferred form of an inner computation -------------------------------------------------

// An inner computation MK whose bind runs its continuation at once (Identity, Maybe, Either),
// made a computation of the engine with no context: its binds only build, and running it is one
// loop. `ExceptT`, `MaybeT`, `IdentityT` and `SelectT` over such an MK build on this form.
template <class MK>
struct DeferK;
template <class MK, class A>
class Deferred : public Threaded<Unit, MK, A> {
 public:
  using Threaded<Unit, MK, A>::Threaded;
};
template <class MK>
struct DeferK {
  template <class A>
  using of = Deferred<MK, A>;
};

// Marks the constructor of a transformer computation from the computation it builds on.
struct FromBody {};

// The computation a transformer over MK builds on: MK itself when its binds only build and its run
// is a loop, else its deferred form.
template <class MK>
using BaseOf = std::conditional_t<IsTrampolined<MK>, MK, DeferK<MK>>;

// m as a computation of the base of MK.
template <class MK, class X>
Of<BaseOf<MK>, X> liftBase(const Of<MK, X>& m) {
  if constexpr (IsTrampolined<MK>) {
    return m;
  } else {
    return Deferred<MK, X>(liftNode<Unit, MK, X>(m));
  }
}
// b, a computation of the base of MK, as a computation of MK.
template <class MK, class X>
Of<MK, X> lowerBase(const Of<BaseOf<MK>, X>& b) {
  if constexpr (IsTrampolined<MK>) {
    return b;
  } else {
    return Functor<MK>::fmap([](const std::pair<X, Unit>& p) { return p.first; },
                             run<X, Unit, MK>(b.node(), unit));
  }
}
// The computation of the base of MK that f gives, made when it is reached.
template <class MK, class F>
auto suspendBase(F f) {
  using B = BaseOf<MK>;
  return Monad<B>::bind(Applicative<B>::pure(unit), [f = std::move(f)](Unit) { return f(); });
}

}  // namespace platform::detail::threaded

namespace platform {

template <class MK, class A>
struct KindOf<detail::threaded::Deferred<MK, A>> {
  using type = detail::threaded::DeferK<MK>;
  using value = A;
};
template <class MK>
struct Functor<detail::threaded::DeferK<MK>>
    : detail::threaded::ThreadedMonad<detail::threaded::DeferK<MK>, Unit, MK> {};
template <class MK>
struct Applicative<detail::threaded::DeferK<MK>>
    : detail::threaded::ThreadedMonad<detail::threaded::DeferK<MK>, Unit, MK> {};
template <class MK>
struct Monad<detail::threaded::DeferK<MK>>
    : detail::threaded::ThreadedMonad<detail::threaded::DeferK<MK>, Unit, MK> {};
template <class MK>
struct Trampolined<detail::threaded::DeferK<MK>> : std::true_type {};

}  // namespace platform
