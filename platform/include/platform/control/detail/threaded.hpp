// platform/control/detail/threaded.hpp
//
// Not to be included directly; the engine of `StateT`, `StrictStateT`, `CPSWriterT`, and of
// `ReaderT` over any of them.
//
// A computation threading a value C (the state, or the log so far) over an inner computation MK is
// an immutable graph of nodes: a value, a step (C to an inner computation of the value and the new
// C), a lifted inner computation, a deferred computation, and a bind. `run` walks the graph in a
// loop: a bind whose first part is itself a bind is re-associated on the fly, so left- and
// right-nested chains both run with constant C++ stack depth. Over an inner computation that can be
// looked into at once (`Peel`: Identity, Maybe, Either) the whole run is that loop; over any other
// the loop stops at the first step, hands the rest to the inner bind, and resumes from there (over
// `IO` and the trampolined transformers this again runs with constant depth).
//
// Nodes are counted nodes of the substrate (`platform::Counted`, `platform::Ref`, made by
// `platform::makeCounted`). A node whose count is 1 is released without an atomic
// read-modify-write, and a node that dies while another is being destroyed on the same thread is
// queued, so long chains are destroyed in a loop. A bind over a peelable MK copies a first part
// that is a small trivially copyable value or step into itself: the step a loop binds at every
// turn then costs no reference counting. A bind whose continuation gives a bind of its own type
// (a loop written with bind) runs that one in place, without a round through the run loop.
//
// An environment (`ReaderT` over this engine) is dynamically scoped: running a reader computation
// in r is a scope node that pushes a frame {key, r} for the run of its body and pops it after;
// a node that reads the environment finds the innermost frame of its own key.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/control/detail/peel.hpp>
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

// ---- Environment frames ------------------------------------------------------------------------

struct Frame : Counted {
  Frame(const void* k, Ref<Frame> up) : key(k), parent(std::move(up)) {}
  const void* key;
  Ref<Frame> parent;
};
template <class R>
struct EnvFrame : Frame {
  EnvFrame(const void* k, Ref<Frame> up, R value) : Frame(k, std::move(up)), r(std::move(value)) {}
  R r;
};
using Env = Ref<Frame>;

// The key of the environment of the reader tag K.
template <class K>
inline constexpr char envKey = 0;

// ---- Nodes -------------------------------------------------------------------------------------

template <class C, class MK>
struct Ctx;

template <class C, class MK>
struct Base : Counted {
  // Runs this node as the whole rest of the computation.
  virtual void step(Ctx<C, MK>& ctx, const Ref<Base>& self) const = 0;
  // Set by node types that recognise their own kind (a bind running a loop of binds of its type).
  const void* kind = nullptr;
};
template <class C, class MK>
using Rc = Ref<Base<C, MK>>;

// A continuation: the node that follows a value.
template <class C, class MK, class X>
struct Cont {
  virtual Rc<C, MK> apply(const X& x) const = 0;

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
  const Rc<C, MK>* node = nullptr;
  const ContRef<C, MK, X>* cont = nullptr;
  ContRef<C, MK, X> retain(const Cont<C, MK, X>& k) const {
    if (node != nullptr) return {Ref<Counted>(*node), &k};
    return *cont;
  }
};

template <class C, class MK, class X>
struct Node : Base<C, MK> {
  // Runs this node followed by k.
  virtual void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>& me, const Cont<C, MK, X>& k,
                        const ContOwner<C, MK, X>& own) const = 0;
  // A node that gives its value at once runs here: the value is left in out, or the run stops.
  // False, having done nothing: run the node with `stepWith`.
  virtual bool produce(Ctx<C, MK>&, std::optional<X>&) const { return false; }

  // A node whose value comes from small trivially copyable data (a value, or a step over a
  // peelable MK) describes it, so that a bind can keep a copy of the data instead of a reference:
  // `produce` runs on a copy of the kEmbedRoom bytes at `embedData`.
  struct Embed {
    bool (*produce)(const void* data, Ctx<C, MK>& ctx, std::optional<X>& out);
  };
  const Embed* embed = nullptr;
  const void* embedData = nullptr;
};

enum class Status { Running, Value, Inner, Stop, Pending };

template <class C, class MK>
struct Ctx {
  Ctx(Rc<C, MK> n, C s, void* v, void* i, Env e)
      : cur(std::move(n)), c(std::move(s)), value(v), inner(i), env(std::move(e)) {}
  Rc<C, MK> cur;
  C c;
  Status status = Status::Running;
  void* value;  // std::optional<A>* of the run: the last node was a value
  void* inner;  // std::optional<Of<MK, std::pair<A, C>>>*: the last node was an inner computation
  Env env;      // the environment frames in scope
  std::optional<typename StopType<MK>::type> stop;
  std::optional<Of<MK, std::pair<Rc<C, MK>, C>>> pending;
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

template <class C, class MK, class X>
struct BindTopNode;

template <class C, class MK, class X>
Rc<C, MK> bindTop(Rc<C, MK> first, ContRef<C, MK, X> then) {
  return makeCounted<BindTopNode<C, MK, X>>(std::move(first), std::move(then));
}

template <class C, class MK, class X>
struct PureNode : Node<C, MK, X> {
  explicit PureNode(X v) : x(std::move(v)) { offerEmbed<MK>(*this, x); }
  static bool produceCopy(const void* data, Ctx<C, MK>&, std::optional<X>& out) {
    out.emplace(*std::launder(static_cast<const X*>(data)));
    return true;
  }
  static constexpr typename Node<C, MK, X>::Embed kEmbed{&produceCopy};
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    static_cast<std::optional<X>*>(ctx.value)->emplace(x);
    ctx.status = Status::Value;
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>&) const override {
    ctx.cur = k.apply(x);
  }
  bool produce(Ctx<C, MK>&, std::optional<X>& out) const override {
    out.emplace(x);
    return true;
  }
  X x;
  [[no_unique_address]] EmbedPad<MK, X> pad;
};

// A step: f maps the threaded value to an inner computation of (value, new threaded value).
template <class C, class MK, class X, class F>
struct PrimNode : Node<C, MK, X> {
  using Inner = Of<MK, std::pair<X, C>>;
  explicit PrimNode(F g) : f(std::move(g)) { offerEmbed<MK>(*this, f); }
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    static_cast<std::optional<Inner>*>(ctx.inner)->emplace(f(std::as_const(ctx.c)));
    ctx.status = Status::Inner;
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    if constexpr (IsPeelable<MK>) {
      std::optional<X> x;
      produceWith(f, ctx, x);
      if (x) ctx.cur = k.apply(*x);
    } else {
      Inner mx = f(std::as_const(ctx.c));
      ctx.pending.emplace(Functor<MK>::fmap(
          [kr = own.retain(k)](const std::pair<X, C>& p) {
            return std::pair<Rc<C, MK>, C>(kr.k->apply(p.first), p.second);
          },
          mx));
      ctx.status = Status::Pending;
    }
  }
  bool produce(Ctx<C, MK>& ctx, std::optional<X>& out) const override {
    return produceWith(f, ctx, out);
  }
  static bool produceCopy(const void* data, Ctx<C, MK>& ctx, std::optional<X>& out) {
    return produceWith(*std::launder(static_cast<const F*>(data)), ctx, out);
  }
  static constexpr typename Node<C, MK, X>::Embed kEmbed{&produceCopy};
  static bool produceWith(const F& f, Ctx<C, MK>& ctx, std::optional<X>& out) {
    if constexpr (IsPeelable<MK>) {
      Inner mx = f(std::as_const(ctx.c));
      if (auto* p = Peel<MK>::value(mx)) {
        ctx.c = std::move(p->second);
        out.emplace(std::move(p->first));
      } else {
        ctx.stop.emplace(Peel<MK>::stopOf(mx));
        ctx.status = Status::Stop;
      }
      return true;
    } else {
      return false;
    }
  }
  F f;
  [[no_unique_address]] EmbedPad<MK, F> pad;
};

// An inner computation; the threaded value is unchanged.
template <class C, class MK, class X>
struct LiftNode : Node<C, MK, X> {
  explicit LiftNode(Of<MK, X> inner) : m(std::move(inner)) { offerEmbed<MK>(*this, m); }
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    static_cast<std::optional<Of<MK, std::pair<X, C>>>*>(ctx.inner)->emplace(
        Functor<MK>::fmap([c = ctx.c](const X& x) { return std::pair<X, C>(x, c); }, m));
    ctx.status = Status::Inner;
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    if constexpr (IsPeelable<MK>) {
      std::optional<X> x;
      produceWith(m, ctx, x);
      if (x) ctx.cur = k.apply(*x);
    } else {
      ctx.pending.emplace(Functor<MK>::fmap(
          [kr = own.retain(k), c = ctx.c](const X& x) {
            return std::pair<Rc<C, MK>, C>(kr.k->apply(x), c);
          },
          m));
      ctx.status = Status::Pending;
    }
  }
  bool produce(Ctx<C, MK>& ctx, std::optional<X>& out) const override {
    return produceWith(m, ctx, out);
  }
  static bool produceCopy(const void* data, Ctx<C, MK>& ctx, std::optional<X>& out) {
    return produceWith(*std::launder(static_cast<const Of<MK, X>*>(data)), ctx, out);
  }
  static constexpr typename Node<C, MK, X>::Embed kEmbed{&produceCopy};
  static bool produceWith(const Of<MK, X>& m, Ctx<C, MK>& ctx, std::optional<X>& out) {
    if constexpr (IsPeelable<MK>) {
      if (const auto* p = Peel<MK>::value(m)) {
        out.emplace(*p);
      } else {
        ctx.stop.emplace(Peel<MK>::stopOf(m));
        ctx.status = Status::Stop;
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
void continueWith(Ctx<C, MK>& ctx, Rc<C, MK> n, const Cont<C, MK, X>& k,
                  const ContOwner<C, MK, X>& own) {
  std::optional<X> x;
  if (static_cast<const Node<C, MK, X>&>(*n).produce(ctx, x)) {
    if (x) ctx.cur = k.apply(*x);
    return;
  }
  ctx.cur = bindTop<C, MK, X>(std::move(n), own.retain(k));
}

// The computation f builds when the step is reached.
template <class C, class MK, class X, class F>
struct SuspendNode : Node<C, MK, X> {
  explicit SuspendNode(F g) : f(std::move(g)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override { ctx.cur = f().node(); }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    continueWith(ctx, f().node(), k, own);
  }
  F f;
};

// Two continuations in a row.
template <class C, class MK, class Y, class X>
struct ComposeCont : Counted, Cont<C, MK, Y> {
  ComposeCont(ContRef<C, MK, Y> a, ContRef<C, MK, X> b)
      : first(std::move(a)), second(std::move(b)) {}
  Rc<C, MK> apply(const Y& y) const override {
    return bindTop<C, MK, X>(first.k->apply(y), second);
  }
  ContRef<C, MK, Y> first;
  ContRef<C, MK, X> second;
};

// m followed by the user's continuation k (a function from Y to a computation of X). A first part
// that offers its data (`Node::Embed`) is copied into the bind, which then holds no reference.
template <class C, class MK, class Y, class X, class F>
struct BindNode : Node<C, MK, X>, Cont<C, MK, Y> {
  static constexpr std::size_t kRoom = IsPeelable<MK> ? kEmbedRoom : 1;
  BindNode(const Rc<C, MK>& m, F g) : k(std::move(g)) {
    this->kind = &kKind;
    const auto& node = static_cast<const Node<C, MK, Y>&>(*m);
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
  Rc<C, MK> apply(const Y& y) const override { return k(y).node(); }
  // The computation after y, with the continuation and the bind it usually makes inlined.
  FOUNDRY_THREADED_FLATTEN Rc<C, MK> follow(const Y& y) const { return k(y).node(); }
  // Runs the first part if it gives its value at once (see `Node::produce`).
  bool produceFirst(Ctx<C, MK>& ctx, std::optional<Y>& y) const {
    if (produce_ != nullptr) return produce_(room_, ctx, y);
    return first_->produce(ctx, y);
  }
  // A bind whose continuation gives another bind of this type (a loop written with bind) runs
  // the next one here, without going back through the run loop.
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>& self) const override {
    const BindNode* b = this;
    Rc<C, MK> held;  // owns b once it is not this
    for (;;) {
      std::optional<Y> y;
      if (!b->produceFirst(ctx, y)) {
        if (b == this) {
          first_->stepWith(ctx, m_, *this, ContOwner<C, MK, Y>{&self, nullptr});
        } else {
          ctx.cur = std::move(held);
        }
        return;
      }
      if (!y) return;  // stopped
      Rc<C, MK> next = b->follow(*y);
      if (next->kind != &kKind) {
        ctx.cur = std::move(next);
        return;
      }
      dropOwn(held);
      held = std::move(next);
      b = static_cast<const BindNode*>(held.get());
    }
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>& me, const Cont<C, MK, X>& next,
                const ContOwner<C, MK, X>& own) const override {
    std::optional<Y> y;
    if (produceFirst(ctx, y)) {
      if (y) continueWith(ctx, k(*y).node(), next, own);
      return;
    }
    // (m >>= k) >>= next  becomes  m >>= (\y -> k y >>= next)
    auto rest = makeCounted<ComposeCont<C, MK, Y, X>>(
        ContRef<C, MK, Y>{me, static_cast<const Cont<C, MK, Y>*>(this)}, own.retain(next));
    const Cont<C, MK, Y>* kr = rest.get();
    ctx.cur = bindTop<C, MK, Y>(m_, ContRef<C, MK, Y>{std::move(rest), kr});
  }

  static constexpr char kKind = 0;
  // Releases r, a bind of this type, destroying it directly when it is the last reference.
  static void dropOwn(Rc<C, MK>& r) noexcept {
    if (const Base<C, MK>* p = r.leak()) {
      if (p->unref()) static_cast<const Pooled<BindNode>*>(p)->Pooled<BindNode>::destroy();
    }
  }

  // The first part: its copied data and how to run it, or the node.
  bool (*produce_)(const void*, Ctx<C, MK>&, std::optional<Y>&) = nullptr;
  alignas(16) unsigned char room_[kRoom];
  const Node<C, MK, Y>* first_ = nullptr;
  Rc<C, MK> m_;
  F k;
};

// A re-associated bind; it only ever runs as the whole rest of the computation.
template <class C, class MK, class X>
struct BindTopNode : Base<C, MK> {
  BindTopNode(Rc<C, MK> first, ContRef<C, MK, X> then) : m(std::move(first)), k(std::move(then)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    const auto& first = static_cast<const Node<C, MK, X>&>(*m);
    std::optional<X> x;
    if (first.produce(ctx, x)) {
      if (x) ctx.cur = k.k->apply(*x);
      return;
    }
    first.stepWith(ctx, m, *k.k, ContOwner<C, MK, X>{nullptr, &k});
  }
  Rc<C, MK> m;
  ContRef<C, MK, X> k;
};

// ---- Environment nodes -------------------------------------------------------------------------

template <class R, class C, class MK>
const R& envOf(const Ctx<C, MK>& ctx, const void* key) {
  for (const Frame* f = ctx.env.get(); f != nullptr; f = f->parent.get()) {
    if (f->key == key) return static_cast<const EnvFrame<R>*>(f)->r;
  }
  FOUNDRY_CONTROL_UNREACHABLE("a reader computation runs only inside a scope of its own key");
}

// The computation f builds from the environment of key K when the step is reached.
template <class C, class MK, class X, class K, class R, class F>
struct EnvNode : Node<C, MK, X> {
  explicit EnvNode(F g) : f(std::move(g)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    ctx.cur = f(envOf<R>(ctx, &envKey<K>)).node();
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    continueWith(ctx, f(envOf<R>(ctx, &envKey<K>)).node(), k, own);
  }
  F f;
};

// Puts back the frames of the enclosing scope, then continues with next.
template <class C, class MK, class X>
struct RestoreNode : Base<C, MK> {
  RestoreNode(Env e, X v, ContRef<C, MK, X> n)
      : saved(std::move(e)), x(std::move(v)), next(std::move(n)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    ctx.env = saved;
    ctx.cur = next.k->apply(x);
  }
  Env saved;
  X x;
  ContRef<C, MK, X> next;
};
template <class C, class MK, class X>
struct RestoreCont : Counted, Cont<C, MK, X> {
  RestoreCont(Env e, ContRef<C, MK, X> n) : saved(std::move(e)), next(std::move(n)) {}
  Rc<C, MK> apply(const X& x) const override {
    return makeCounted<RestoreNode<C, MK, X>>(saved, x, next);
  }
  Env saved;
  ContRef<C, MK, X> next;
};

// m run with the environment r for key K in scope.
template <class C, class MK, class X, class K, class R>
struct ScopeNode : Node<C, MK, X> {
  ScopeNode(R value, Rc<C, MK> body) : r(std::move(value)), m(std::move(body)) {}
  void step(Ctx<C, MK>& ctx, const Rc<C, MK>&) const override {
    ctx.env = makeCounted<EnvFrame<R>>(&envKey<K>, std::move(ctx.env), r);
    ctx.cur = m;
  }
  void stepWith(Ctx<C, MK>& ctx, const Rc<C, MK>&, const Cont<C, MK, X>& k,
                const ContOwner<C, MK, X>& own) const override {
    Ref<RestoreCont<C, MK, X>> back = makeCounted<RestoreCont<C, MK, X>>(ctx.env, own.retain(k));
    const Cont<C, MK, X>* kb = back.get();
    ctx.env = makeCounted<EnvFrame<R>>(&envKey<K>, std::move(ctx.env), r);
    ctx.cur = bindTop<C, MK, X>(m, ContRef<C, MK, X>{std::move(back), kb});
  }
  R r;
  Rc<C, MK> m;
};

// ---- Running -----------------------------------------------------------------------------------

// Runs the computation of node from c with the frames env in scope: an inner computation of
// (value, final c).
template <class A, class C, class MK>
Of<MK, std::pair<A, C>> run(Rc<C, MK> node, C c, Env env = Env()) {
  std::optional<A> value;
  std::optional<Of<MK, std::pair<A, C>>> inner;
  Ctx<C, MK> ctx(std::move(node), std::move(c), &value, &inner, std::move(env));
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
        FOUNDRY_CONTROL_UNREACHABLE("only a peelable inner computation stops a run");
      }
    case Status::Pending:
      if constexpr (!IsPeelable<MK>) {
        return Monad<MK>::bind(*ctx.pending,
                               [env = std::move(ctx.env)](const std::pair<Rc<C, MK>, C>& nc) {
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

// The common part of the typed computations over the engine.
template <class C, class MK, class A>
class Prog {
 public:
  using engine_state = C;
  using engine_inner = MK;
  explicit Prog(Rc<C, MK> n) : node_(std::move(n)) {}
  const Rc<C, MK>& node() const& noexcept { return node_; }
  Rc<C, MK> node() && noexcept { return std::move(node_); }

 private:
  Rc<C, MK> node_;
};

// The computations of a tag K that run on this engine (their type derives from `Prog`).
template <class C, class MK, class A>
Prog<C, MK, A> progOf(const Prog<C, MK, A>&);
template <class K>
concept IsThreaded = requires(const Of<K, Unit>& m) { threaded::progOf(m); };
template <class K>
using EngineOf = decltype(threaded::progOf(std::declval<const Of<K, Unit>&>()));

template <class C, class MK, class A>
Rc<C, MK> pureNode(A a) {
  return makeCounted<PureNode<C, MK, A>>(std::move(a));
}
template <class X, class C, class MK, class F>
Rc<C, MK> primNode(F f) {
  return makeCounted<PrimNode<C, MK, X, F>>(std::move(f));
}
template <class C, class MK, class X>
Rc<C, MK> liftNode(Of<MK, X> m) {
  return makeCounted<LiftNode<C, MK, X>>(std::move(m));
}
template <class X, class C, class MK, class F>
Rc<C, MK> suspendNode(F f) {
  return makeCounted<SuspendNode<C, MK, X, F>>(std::move(f));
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
    return MB(Rc<C, MK>(makeCounted<BindNode<C, MK, A, B, F>>(m.node(), std::move(k))));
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
