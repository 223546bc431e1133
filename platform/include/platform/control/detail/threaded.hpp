// platform/control/detail/threaded.hpp
//
// Not to be included directly; the threading engine. It runs the computations of `StateT`,
// `StrictStateT`, the three `WriterT` forms, the three `RWST` forms, `AccumT`, `ReaderT` and
// `ContT`, and the deferred form of an eager inner computation (`Deferred`) on which `ExceptT`,
// `MaybeT`, `IdentityT` and `SelectT` build.
//
// A computation threading a context C (the state, the log so far, the accumulated total, or
// nothing) over an inner computation MK is an immutable graph of nodes: a value, a step (C to an
// inner computation of the value and the new C), a lifted inner computation, a deferred
// computation, a bind, the environment nodes below, and the capture of the rest of the computation
// (`callCC`) with its jumps. `run` walks the graph in a loop: a bind whose first part is itself a
// bind is re-associated on the fly, so left- and right-nested chains both run with constant C++
// stack depth. Over an inner computation that can be looked into at once (`Peel`: Identity, Maybe,
// Either), or whose computations are graphs of this engine over one (`Splice`: ExceptT, MaybeT,
// IdentityT over Identity, Maybe, Either), the whole run is that loop; over any other the loop
// stops at the first inner step, hands the rest to the inner bind, and resumes from there. Over an
// inner computation whose binds only build and whose run is a loop (`IsTrampolined`: IO and every
// transformer) this again runs with constant depth, and a run builds its inner computation
// without running a step, so that a step that runs another computation to build its own (a catch
// lifted through the context) nests nothing. A step that only changes the context (`get`, `put`,
// `tell`, ...) runs in the loop without an inner step wherever the inner computation bottoms out in
// a peelable one (`PureBottom`).
//
// Values, contexts and inner computations pass between the nodes in boxes (box.hpp), so the nodes
// that do not call a user's function, and the run loop, are compiled once (src/control/); the typed
// part of a computation is its handle (`Threaded<C, MK, A>`) and the small nodes that call the
// user's functions. Nodes are counted nodes of the substrate (`platform::Counted`, made by
// `platform::makeCounted`): long chains are destroyed in a loop. A bind over a peelable MK copies a
// first part that is a small trivially copyable value or step into itself, so the step a loop binds
// at every turn costs no reference counting; a bind whose continuation gives another bind runs that
// one in place, without a round through the run loop.
//
// An environment (of `ReaderT` and `RWST`) is dynamically scoped: running a computation in r is a
// scope node that pushes the scope {key, r} for the run of its body and pops it after; a node that
// reads the environment finds the innermost scope of its own key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/control/detail/box.hpp>
#include <platform/control/detail/peel.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/counted.hpp>

// In optimised builds a bind runs a loop of binds of its own type with its continuation inlined;
// under the sanitizers every bind uses the loop compiled once, which checks the same and costs a
// fraction of the compile time.
#if defined(__SANITIZE_ADDRESS__)
#define FOUNDRY_THREADED_TYPED_LOOP 0
#else
#define FOUNDRY_THREADED_TYPED_LOOP 1
#endif

namespace foundry {
namespace platform::detail::threaded {

// ---- Environment scopes ------------------------------------------------------------------------

// One scope of a run's environment: the key of the layer it belongs to, its value, and the
// enclosing scopes.
struct EnvScope : Counted {
  EnvScope(const void* k, Ref<EnvScope> up, Box value)
      : key(k), parent(std::move(up)), r(std::move(value)) {}
  const void* key;
  Ref<EnvScope> parent;
  Box r;
};
using Env = Ref<EnvScope>;

// The key of the environment of the layer tag K.
template <class K>
inline constexpr char envKey = 0;

// ---- Nodes -------------------------------------------------------------------------------------

struct Run;
struct Node;
using NodeRef = Ref<Node>;

// A continuation: the node that follows a value.
struct Cont {
  virtual NodeRef apply(const Box& x) const = 0;

 protected:
  ~Cont() = default;
};
// A continuation kept alive by its owner (itself, or the node it is a part of); empty: none.
struct ContRef {
  Ref<Counted> owner;
  const Cont* k = nullptr;
};
// How to keep a continuation alive past the current step: it is a part of a node, or shared.
struct ContOwner {
  const NodeRef* node = nullptr;
  const ContRef* cont = nullptr;
  ContRef retain(const Cont& k) const;
};

// How a node gives its value at once from data copied out of it (see `Node::produce`): true, with
// the value in the run (or the run stopped).
using ProduceFn = bool (*)(const void* data, Run& run);
// The room a bind keeps for such data.
inline constexpr std::size_t kEmbedRoom = 32;
// The depth of nested `produce` calls a node made of parts may ask for (see `Node::depth`).
inline constexpr std::uint8_t kProduceDepth = 8;

struct Node : Counted {
  // Runs this node followed by k.
  virtual void stepThen(Run& run, const NodeRef& self, const Cont& k,
                        const ContOwner& own) const = 0;
  // Runs this node as the whole rest of the computation: by default, followed by the end of the
  // run (`endOfRun`).
  virtual void step(Run& run, const NodeRef& self) const;
  // A node that gives its value at once gives it here (in `Run::value`, or it stops the run) and
  // answers true. False, having done nothing: run the node with `stepThen`.
  bool produce(Run& run) const {
    return producer != nullptr &&
           producer(reinterpret_cast<const unsigned char*>(this) + dataOffset, run);
  }

  // How the node gives its value at once, from its data (`dataOffset` bytes into the node); null:
  // it does not. When `embeddable`, the data is small and trivially copyable (a value, or a step
  // over a peelable MK) and followed by `EmbedPad`, so that kEmbedRoom bytes lie inside the node,
  // and a bind keeps a copy of them instead of a reference to the node.
  ProduceFn producer = nullptr;
  std::uint16_t dataOffset = 0;
  bool embeddable = false;
  // `produce` never answers false (a value, a context step, a step over a peelable MK, and what
  // is made of such parts only).
  bool sure = false;
  // How many nodes made of parts (`MapWith`, a bind of a following computation) a `produce`
  // passes through before it reaches a node that gives its value itself; at most
  // `kProduceDepth`, so that a long chain of them runs through the loop instead of recursing.
  std::uint8_t depth = 0;
  // Set by the binds, which run a bind that follows them in place.
  const void* mark = nullptr;
};
// The continuation that ends a run: its value is the run's value.
const Cont& endOfRun();
// `endOfRun` as a continuation reference.
const ContRef& endOfRunRef();

inline ContRef ContOwner::retain(const Cont& k) const {
  if (node != nullptr) return {Ref<Counted>(*node), &k};
  return *cont;
}

enum class Status { Running, Value, Inner, Stop, Pending };

// The state of one run.
struct Run {
  NodeRef cur;
  Box c;  // the context
  Status status = Status::Running;
  Box value;    // the value the last node gave
  Box inner;    // Of<MK, std::pair<A, C>>: the last node was an inner computation
  Env env;      // the environment scopes in scope
  Box stop;     // what a peelable inner computation's stop carries
  bool ownStop = false;  // the stop is a spliced inner computation's own (see `Splice`)
  Box pending;  // Of<MK, std::pair<NodeRef, Box>>: the rest, after an inner step
  // The type of `inner` (`typeTag<Of<MK, std::pair<A, C>>>`): an inner step that is the whole rest
  // of the run and has this type is the run's inner computation.
  const void* innerType = nullptr;
};

// Stands for the type T.
template <class T>
inline constexpr char typeTag = 0;

// Runs the nodes from run.cur until the run is no longer `Running`.
void runLoop(Run& run);
// Runs the node n followed by k, from the current step.
void continueWith(Run& run, NodeRef n, const Cont& k, const ContOwner& own);
// The node m followed by the continuation k.
NodeRef thenNode(NodeRef m, ContRef k);
// The value r of the innermost scope of key.
const Box& envOf(const Run& run, const void* key);
// The node giving x.
NodeRef pureBox(Box x);
// The node body run with the scope {key, r} in scope.
NodeRef scopeBox(const void* key, Box r, NodeRef body);
// The node that gives x to the continuation k, with the scopes env in scope, whatever follows it.
NodeRef jumpNode(ContRef k, Env env, Box x);

// Whether data of type D can be copied into a bind, and the padding that follows it in its node.
template <class D>
inline constexpr bool kEmbeddable =
    std::is_trivially_copyable_v<D> && sizeof(D) <= kEmbedRoom && alignof(D) <= 16;
template <std::size_t N>
struct Pad {
  unsigned char bytes[N] = {};
};
template <>
struct Pad<0> {};
template <class D>
using EmbedPad = Pad<kEmbeddable<D> ? kEmbedRoom - (sizeof(D) + 7) / 8 * 8 : 0>;

// Makes node give its value at once from its data d (by P::produceFrom), copied into a bind when d
// is trivially copyable and small (it is then followed by its `EmbedPad`); `sure`: it always does.
template <class D, class P, class N>
void offerProduce(N& node, const D& d, bool sure) {
  node.producer = &P::produceFrom;
  node.dataOffset = static_cast<std::uint16_t>(reinterpret_cast<const char*>(&d) -
                                               reinterpret_cast<const char*>(&node));
  node.embeddable = kEmbeddable<D>;
  node.sure = sure;
}

// Binds carry this mark, so that a bind whose continuation gives a bind runs it in place.
inline constexpr char kBindMark = 0;

// m followed by a continuation: what a bind does but for calling its continuation (`apply`).
struct BindNode : Node, Cont {
  // The continuation, called directly by the loop of binds (`Cont::apply` forwards to it).
  virtual NodeRef follow(const Box& y) const = 0;
  NodeRef apply(const Box& y) const final { return follow(y); }
  // `loopMark`: the mark of binds that run a loop of binds of their own type (`BindWith`).
  explicit BindNode(const NodeRef& m, const void* loopMark = &kBindMark) {
    mark = loopMark;
    const Node* n = m.get();
    if (n->embeddable) {
      std::memcpy(room_, reinterpret_cast<const unsigned char*>(n) + n->dataOffset, kEmbedRoom);
      produce_ = n->producer;
      first_ = nullptr;
      return;
    }
    produce_ = nullptr;
    first_ = n;
    m_ = m;
  }
  void step(Run& run, const NodeRef& self) const override;
  void stepThen(Run& run, const NodeRef& self, const Cont& next,
                const ContOwner& own) const override;
  // Runs the first part if it gives its value at once (see `Node::produce`).
  bool produceFirst(Run& run) const {
    if (produce_ != nullptr) return produce_(room_, run);
    return first_->produce(run);
  }
  // Makes this bind give its value at once by fn (from the node itself: `partsOf`) when its
  // first part gives its own at once, and so does second (if given), always: a map of a value or
  // a step, or a step followed by a context step, is then one step of the loop.
  void produceByParts(const Node& first, const Node* second, ProduceFn fn) {
    if (first.producer == nullptr) return;
    std::uint8_t d = first.depth;
    if (second != nullptr) {
      if (second->producer == nullptr || !second->sure) return;
      d = second->depth > d ? second->depth : d;
    }
    if (d >= kProduceDepth) return;
    producer = fn;
    dataOffset = 0;
    depth = static_cast<std::uint8_t>(d + 1);
    sure = first.sure;
  }
  // The bind whose producer, set by `produceByParts`, is handed data.
  template <class B>
  static const B& partsOf(const void* data) {
    return static_cast<const B&>(*static_cast<const Node*>(data));
  }

  // The first part: its copied data and how to run it, or the node.
  ProduceFn produce_;
  alignas(16) unsigned char room_[kEmbedRoom];
  const Node* first_;
  NodeRef m_;
};

// m followed by the user's continuation k, a function from Y to a computation of the engine.
template <class Y, class F>
struct BindWith : BindNode {
#if FOUNDRY_THREADED_TYPED_LOOP
  BindWith(const NodeRef& m, F g) : BindNode(m, &kMark), k(std::move(g)) {}
#else
  BindWith(const NodeRef& m, F g) : BindNode(m), k(std::move(g)) {}
#endif
  NodeRef follow(const Box& y) const override { return k(y.get<Y>()).node(); }
#if FOUNDRY_THREADED_TYPED_LOOP
  // A loop written with bind: a continuation that gives a bind of this type runs it here, with the
  // continuation called and the node released directly.
  void step(Run& run, const NodeRef& self) const override {
    const BindWith* b = this;
    NodeRef held;  // owns b once it is not this
    for (;;) {
      if (!b->produceFirst(run)) {
        if (b == this) {
          BindNode::step(run, self);
        } else {
          run.cur = std::move(held);
        }
        return;
      }
      if (run.status != Status::Running) return;  // stopped
      NodeRef next = b->k(run.value.get<Y>()).node();
      if (next->mark != &kMark) {
        run.cur = std::move(next);
        return;
      }
      held.swap(next);
      dropOwn(next);  // the bind just run
      b = static_cast<const BindWith*>(held.get());
    }
  }
  static constexpr char kMark = 0;
  // Releases r, a bind of this type, destroying it directly when it is the last reference (the
  // engine's nodes are all made by makeCounted, so r owns one).
  static void dropOwn(NodeRef& r) noexcept {
    if (const Node* p = r.leak()) {
      if (p->unref()) static_cast<const Pooled<BindWith>*>(p)->Pooled<BindWith>::destroy();
    }
  }
#endif
  F k;
};

// m followed by a function of the value that gives a value, f (from Y).
template <class Y, class F>
struct MapWith : BindNode {
  MapWith(const NodeRef& m, F g, const void* loopMark = &kBindMark)
      : BindNode(m, loopMark), f(std::move(g)) {
    produceByParts(*m, nullptr, &produceFrom);
  }
  NodeRef follow(const Box& y) const override { return pureBox(Box::of(f(y.get<Y>()))); }
  static bool produceFrom(const void* data, Run& run) {
    const MapWith& self = partsOf<MapWith>(data);
    if (!self.produceFirst(run)) return false;
    if (run.status == Status::Running) run.value.set(self.f(std::as_const(run.value).get<Y>()));
    return true;
  }
  F f;
};

// A map that keeps its source: a bind that knows the function's type F binds the source itself
// (`mappedFrom`), as `fmap f m >>= k` is `m >>= k . f`.
template <class Y, class F>
struct KeptMap : MapWith<Y, F> {
  KeptMap(const NodeRef& m, F g) : MapWith<Y, F>(m, std::move(g), &kMark), source(m) {}
  static constexpr char kMark = 0;
  NodeRef source;
};
// The map of m by a function of type F, keeping m.
template <class Y, class F>
NodeRef keptMap(const NodeRef& m, F f) {
  return makeCounted<KeptMap<Y, F>>(m, std::move(f));
}
// The source of n when n is a kept map by a function of type F (from Y), else null.
template <class Y, class F>
const NodeRef* mappedFrom(const NodeRef& n) {
  if (n->mark != &KeptMap<Y, F>::kMark) return nullptr;
  return &static_cast<const KeptMap<Y, F>&>(*n).source;
}
// m followed by n, whatever m's value.
NodeRef thenBind(const NodeRef& m, NodeRef n);

// The engine's value node of X, made from a typed value.
template <class X>
NodeRef pureNode(X x) {
  return pureBox(Box::of(std::move(x)));
}

// ---- Inner computations run in the engine's own loop ------------------------------------------

// `Splice<MK>` marks an inner computation whose computations are graphs of this engine with no
// context over a peelable computation (`ExceptT`, `MaybeT`, `IdentityT` over Identity, Maybe or
// Either; each specialises it): a step giving one runs its graph in the loop of the step's own
// run, not through MK's bind, so that a stack such as `StateT` over `ExceptT` over `Identity` runs
// as one loop. Such graphs hold values, lifted steps of the peelable computation, binds and
// suspensions only, none of which reads the run's context. It names:
//   peeled                                  the peelable computation below
//   stop_type                               what MK's own stop carries
//   outcome<Y>                              what the graph of a computation of Y gives
//   node(m)                                 the graph of m
//   value(o)                                the value in the outcome o, or null: MK's own stop
//   stopOf(o)                               what that stop carries
//   stop<B>(e), stopBelow<B>(s)             a computation of B ending with MK's own stop e, or
//                                           with the stop s of the peelable computation below
template <class MK>
struct Splice;
template <class MK>
concept IsSpliced = requires { sizeof(Splice<MK>); };

// The value a value node holds, read in place; null for any other node.
const Box* valueBoxOf(const Node& n);

// Where a spliced graph's value Y goes: a step's (value, new context), or a value alone.
template <class X, class C>
struct GivesPair {
  using type = std::pair<X, C>;
  static void give(Run& run, const type& p) {
    run.c.get<C>() = p.second;
    run.value.set(p.first);
  }
};
template <class X>
struct GivesValue {
  using type = X;
  static void give(Run& run, const X& x) { run.value.set(x); }
};

// Runs the graph of a spliced MK whose value goes by G.
template <class MK, class G>
struct Spliced {
  using S = Splice<MK>;
  using Y = typename G::type;
  using O = typename S::template outcome<Y>;
  // The outcome o: its value given, or the run stopped with MK's own stop.
  static void unpack(const O& o, Run& run) {
    if (const Y* y = S::template value<Y>(o)) {
      G::give(run, *y);
    } else {
      run.stop.set(S::template stopOf<Y>(o));
      run.ownStop = true;
      run.status = Status::Stop;
    }
  }
  // The graph n's outcome, at once if n gives it at once (true; the run may have stopped).
  static bool produce(const NodeRef& n, Run& run) {
    if (const Box* b = valueBoxOf(*n)) {
      unpack(b->get<O>(), run);
      return true;
    }
    if (!n->produce(run)) return false;
    if (run.status == Status::Running) {
      O o = std::move(run.value.get<O>());
      unpack(o, run);
    }
    return true;
  }
  // The continuation that unpacks the graph's outcome and goes on with k.
  struct Unpack : Node {
    Unpack(Box outcome, ContRef next) : o(std::move(outcome)), k(std::move(next)) {}
    void step(Run& run, const NodeRef&) const override {
      unpack(o.get<O>(), run);
      if (run.status == Status::Running) run.cur = k.k->apply(run.value);
    }
    void stepThen(Run&, const NodeRef&, const Cont&, const ContOwner&) const override {
      FOUNDRY_CONTROL_UNREACHABLE("a spliced graph's end runs only as the whole rest");
    }
    Box o;
    ContRef k;
  };
  struct UnpackCont : Counted, Cont {
    explicit UnpackCont(ContRef next) : k(std::move(next)) {}
    NodeRef apply(const Box& o) const override { return makeCounted<Unpack>(o, k); }
    ContRef k;
  };
  // The graph n followed by k.
  static void then(Run& run, const NodeRef& n, const Cont& k, const ContOwner& own) {
    if (produce(n, run)) {
      if (run.status == Status::Running) run.cur = k.apply(run.value);
      return;
    }
    Ref<UnpackCont> back = makeCounted<UnpackCont>(own.retain(k));
    const Cont* kb = back.get();
    run.cur = thenNode(n, ContRef{std::move(back), kb});
  }
};

// Gives the inner step's outcome: over a peelable MK it is looked into at once (the value is
// left in the run, or the run stops); over a spliced one its graph runs in this run; over any
// other, the rest after it is handed to its bind.
template <class X, class C, class MK>
struct InnerStep {
  using Pair = std::pair<X, C>;
  // The outcome mx of a step from the run's context, at once: false over a non-peelable MK.
  static bool produce(Of<MK, Pair> mx, Run& run) {
    if constexpr (IsPeelable<MK>) {
      if (auto* p = Peel<MK>::value(mx)) {
        run.c.get<C>() = std::move(p->second);
        run.value.set(std::move(p->first));
      } else {
        run.stop.set(Peel<MK>::stopOf(mx));
        run.status = Status::Stop;
      }
      return true;
    } else if constexpr (IsSpliced<MK>) {
      return Spliced<MK, GivesPair<X, C>>::produce(Splice<MK>::node(mx), run);
    } else {
      return false;
    }
  }
  // mx followed by k.
  static void then(Run& run, const Of<MK, Pair>& mx, const Cont& k, const ContOwner& own) {
    if constexpr (IsPeelable<MK>) {
      if (produce(mx, run) && run.status == Status::Running) run.cur = k.apply(run.value);
    } else if constexpr (IsSpliced<MK>) {
      Spliced<MK, GivesPair<X, C>>::then(run, Splice<MK>::node(mx), k, own);
    } else if (&k == &endOfRun() && run.innerType == &typeTag<Of<MK, Pair>>) {
      // The last step: its inner computation is the run's, with nothing to resume after it.
      run.inner.set(mx);
      run.status = Status::Inner;
    } else {
      run.pending.set(Functor<MK>::fmap(
          [kr = own.retain(k)](const Pair& p) {
            return std::pair<NodeRef, Box>(kr.k->apply(Box::of(p.first)), Box::of(p.second));
          },
          mx));
      run.status = Status::Pending;
    }
  }
};

// A step: f maps the threaded context to an inner computation of (value, new context).
template <class X, class C, class MK, class F>
struct PrimNode : Node {
  explicit PrimNode(F g) : f(std::move(g)) {
    if constexpr (IsPeelable<MK> || IsSpliced<MK>) {
      offerProduce<F, PrimNode>(*this, f, IsPeelable<MK>);
    }
  }
  void stepThen(Run& run, const NodeRef&, const Cont& k, const ContOwner& own) const override {
    InnerStep<X, C, MK>::then(run, f(std::as_const(run.c.get<C>())), k, own);
  }
  static bool produceFrom(const void* data, Run& run) {
    const F& g = *std::launder(static_cast<const F*>(data));
    return InnerStep<X, C, MK>::produce(g(std::as_const(run.c.get<C>())), run);
  }
  F f;
  [[no_unique_address]] EmbedPad<F> pad;
};

// Whether a step that only changes the context may run in the engine's loop over the inner
// computation MK without going through MK: true when MK bottoms out in a peelable computation, so
// that MK's `pure` followed by its bind is the step itself and nothing else happens there. Not over
// IO or what builds on it: an inner step is where an asynchronous exception arrives, so a loop of
// such steps stays interruptible.
template <class K>
struct PureBottom : std::bool_constant<IsPeelable<K>> {};
template <class K>
  requires(IsTransTag<K> && !IsPeelable<K>)
struct PureBottom<K> : PureBottom<typename K::inner> {};

// A step that maps the context to (value, new context) by f, with no inner computation: it gives
// its value at once.
template <class X, class C, class F>
struct ContextNode : Node {
  explicit ContextNode(F g) : f(std::move(g)) { offerProduce<F, ContextNode>(*this, f, true); }
  void stepThen(Run& run, const NodeRef&, const Cont& k, const ContOwner&) const override {
    produceFrom(&f, run);
    run.cur = k.apply(run.value);
  }
  static bool produceFrom(const void* data, Run& run) {
    const F& g = *std::launder(static_cast<const F*>(data));
    C& c = run.c.get<C>();
    std::pair<X, C> p = g(std::as_const(c));
    c = std::move(p.second);
    run.value.set(std::move(p.first));
    return true;
  }
  F f;
  [[no_unique_address]] EmbedPad<F> pad;
};

// An inner computation; the threaded context is unchanged.
template <class X, class C, class MK>
struct LiftNode : Node {
  explicit LiftNode(Of<MK, X> inner) : m(std::move(inner)) {
    if constexpr (IsPeelable<MK> || IsSpliced<MK>) {
      offerProduce<Of<MK, X>, LiftNode>(*this, m, IsPeelable<MK>);
    }
  }
  void stepThen(Run& run, const NodeRef&, const Cont& k, const ContOwner& own) const override {
    if constexpr (IsPeelable<MK>) {
      if (produceFrom(&m, run) && run.status == Status::Running) run.cur = k.apply(run.value);
    } else if constexpr (IsSpliced<MK>) {
      Spliced<MK, GivesValue<X>>::then(run, Splice<MK>::node(m), k, own);
    } else if (&k == &endOfRun() && run.innerType == &typeTag<Of<MK, X>>) {
      // The last step of a run that gives its value alone: m is the run's inner computation.
      run.inner.set(m);
      run.status = Status::Inner;
    } else {
      const C& c = run.c.get<C>();
      InnerStep<X, C, MK>::then(
          run, Functor<MK>::fmap([c](const X& x) { return std::pair<X, C>(x, c); }, m), k, own);
    }
  }
  static bool produceFrom(const void* data, Run& run) {
    const Of<MK, X>& m = *std::launder(static_cast<const Of<MK, X>*>(data));
    if constexpr (IsPeelable<MK>) {
      if (const auto* p = Peel<MK>::value(m)) {
        run.value.set(*p);
      } else {
        run.stop.set(Peel<MK>::stopOf(m));
        run.status = Status::Stop;
      }
      return true;
    } else if constexpr (IsSpliced<MK>) {
      return Spliced<MK, GivesValue<X>>::produce(Splice<MK>::node(m), run);
    } else {
      return false;
    }
  }
  Of<MK, X> m;
  [[no_unique_address]] EmbedPad<Of<MK, X>> pad;
};

// The node f makes (f gives a node) when the step is reached.
template <class F>
struct SuspendNode : Node {
  explicit SuspendNode(F g) : f(std::move(g)) {}
  void stepThen(Run& run, const NodeRef&, const Cont& k, const ContOwner& own) const override {
    continueWith(run, f(), k, own);
  }
  F f;
};

// The node f makes from the environment R of the layer tag K (f gives a node) when the step is
// reached.
template <class K, class R, class F>
struct AskNode : Node {
  explicit AskNode(F g) : f(std::move(g)) {}
  void stepThen(Run& run, const NodeRef&, const Cont& k, const ContOwner& own) const override {
    continueWith(run, f(envOf(run, &envKey<K>).template get<R>()), k, own);
  }
  F f;
};

// ---- Capturing the rest of the computation -----------------------------------------------------

// The rest of the computation from a point where a value of type X is given, as a value, with the
// environment scopes in scope there: applying it to x gives the node that runs the rest from x.
template <class X>
struct Rest {
  ContRef k;
  Env env;
  NodeRef from(const X& x) const { return k.k->apply(Box::of(x)); }
  // The node that gives x to the rest, in its environment, whatever follows it.
  NodeRef jump(const X& x) const { return jumpNode(k, env, Box::of(x)); }
};

// f of the rest of the computation (f gives a node) when the step is reached.
template <class X, class F>
struct CaptureNode : Node {
  explicit CaptureNode(F g) : f(std::move(g)) {}
  void stepThen(Run& run, const NodeRef&, const Cont& k, const ContOwner& own) const override {
    ContRef kr = own.retain(k);
    NodeRef body = f(Rest<X>{kr, run.env});
    run.cur = thenNode(std::move(body), std::move(kr));
  }
  F f;
};

// f of the rest of the computation, an inner computation of the run's final value A, ends the run:
// f gives that inner computation (of (A, C) for the run's context C) and may run the rest, any
// number of times, by `run` of a `Rest`.
template <class A, class X, class C, class MK, class F>
struct FinishNode : Node {
  explicit FinishNode(F g) : f(std::move(g)) {}
  void stepThen(Run& run, const NodeRef&, const Cont& k, const ContOwner& own) const override {
    FOUNDRY_ASSERT((run.innerType == &typeTag<Of<MK, std::pair<A, C>>>));
    Rest<X> rest{own.retain(k), run.env};
    run.inner.set(Of<MK, std::pair<A, C>>(f(rest, std::as_const(run.c.get<C>()))));
    run.status = Status::Inner;
  }
  F f;
};

// ---- Environment nodes -------------------------------------------------------------------------

// The node f makes from the environment R of the layer tag K (f gives a node).
template <class K, class R, class F>
NodeRef askNode(F f) {
  return makeCounted<AskNode<K, R, F>>(std::move(f));
}
// The node body run with the environment r of the layer tag K.
template <class K, class R>
NodeRef scopeNode(R r, NodeRef body) {
  return scopeBox(&envKey<K>, Box::of(std::move(r)), std::move(body));
}
// The scopes of a run started in the environment r of the layer tag K.
template <class K, class R>
Env envWith(R r) {
  return makeCounted<EnvScope>(&envKey<K>, Env(), Box::of(std::move(r)));
}

// ---- Running -----------------------------------------------------------------------------------

// What a run of a computation of value A from the context C gives: an inner computation of
// (value, final context), or of the value alone when the context is Unit and ValueOnly.
template <class A, class C, bool ValueOnly>
using RunOut = std::conditional_t<ValueOnly, A, std::pair<A, C>>;

// Runs the computation of node from c with the scopes env in scope, now: an inner computation of
// `RunOut`, after the steps up to the first inner step that is not peeled.
template <class A, class C, class MK, bool ValueOnly = false>
Of<MK, RunOut<A, C, ValueOnly>> runNow(NodeRef node, C c, Env env = Env()) {
  static_assert(!ValueOnly || (std::is_same_v<C, Unit> && !IsPeelable<MK>),
                "a run gives its value alone only without a context, over an inner computation "
                "that is not peeled");
  using Out = RunOut<A, C, ValueOnly>;
  Run r;
  r.cur = std::move(node);
  r.c = Box::of(std::move(c));
  r.env = std::move(env);
  r.innerType = &typeTag<Of<MK, Out>>;
  runLoop(r);
  switch (r.status) {
    case Status::Value:
      if constexpr (ValueOnly) {
        return Applicative<MK>::pure(std::move(r.value.get<A>()));
      } else {
        return Applicative<MK>::pure(
            std::pair<A, C>(std::move(r.value.get<A>()), std::move(r.c.get<C>())));
      }
    case Status::Inner:
      return std::move(r.inner.get<Of<MK, Out>>());
    case Status::Stop:
      if constexpr (IsPeelable<MK>) {
        return Peel<MK>::template stop<Out>(r.stop.get<typename Peel<MK>::stop_type>());
      } else if constexpr (IsSpliced<MK>) {
        using S = Splice<MK>;
        if (r.ownStop) return S::template stop<Out>(r.stop.get<typename S::stop_type>());
        return S::template stopBelow<Out>(
            r.stop.get<typename Peel<typename S::peeled>::stop_type>());
      } else {
        FOUNDRY_CONTROL_UNREACHABLE("only a peelable or spliced inner computation stops a run");
      }
    case Status::Pending:
      if constexpr (!IsPeelable<MK> && !IsSpliced<MK>) {
        using Rest = Of<MK, std::pair<NodeRef, Box>>;
        return Monad<MK>::bind(std::move(r.pending.get<Rest>()),
                               [env = std::move(r.env)](const std::pair<NodeRef, Box>& nc) {
                                 return runNow<A, C, MK, ValueOnly>(nc.first, nc.second.get<C>(),
                                                                    env);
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

// The common part of the typed computations over the engine: the handle on the graph.
template <class C, class MK, class A>
class Threaded {
 public:
  using engine_context = C;
  using engine_inner = MK;
  explicit Threaded(NodeRef n) : node_(std::move(n)) {}
  const NodeRef& node() const& noexcept { return node_; }
  NodeRef node() && noexcept { return std::move(node_); }

 private:
  NodeRef node_;
};

// The computations of a tag K that run on this engine (their type derives from `Threaded`).
template <class C, class MK, class A>
Threaded<C, MK, A> threadedOf(const Threaded<C, MK, A>&);
template <class K>
concept IsThreaded = requires(const Of<K, Unit>& m) { threaded::threadedOf(m); };
template <class K>
using ThreadedOf = decltype(threaded::threadedOf(std::declval<const Of<K, Unit>&>()));

template <class X, class C, class MK, class F>
NodeRef primNode(F f) {
  return makeCounted<PrimNode<X, C, MK, F>>(std::move(f));
}
template <class C, class MK, class X>
NodeRef liftNode(Of<MK, X> m) {
  if constexpr (IsSpliced<MK>) {
    // A spliced computation that is a value x lifts to the value x.
    using S = Splice<MK>;
    if (const Box* b = valueBoxOf(*S::node(m))) {
      if (const X* x = S::template value<X>(b->get<typename S::template outcome<X>>())) {
        return pureNode(*x);
      }
    }
  }
  return makeCounted<LiftNode<X, C, MK>>(std::move(m));
}
// The node f (giving a node) makes when the step is reached.
template <class F>
NodeRef suspendNode(F f) {
  return makeCounted<SuspendNode<F>>(std::move(f));
}
// The step that maps the context c to f(c), a (value, new context) pair, and has no effect of MK:
// run in the engine's loop where MK allows it (`PureBottom`), else as MK's `pure` of f(c).
template <class X, class C, class MK, class F>
NodeRef contextNode(F f) {
  if constexpr (PureBottom<MK>::value) {
    return makeCounted<ContextNode<X, C, F>>(std::move(f));
  } else {
    return primNode<X, C, MK>([f = std::move(f)](const C& c) {
      return Applicative<MK>::pure(std::pair<X, C>(f(c)));
    });
  }
}

// The computation of MK that f (giving one) makes each time it is run.
template <class MK, class F>
auto suspendInner(F f) {
  using MX = std::decay_t<std::invoke_result_t<const F&>>;
  if constexpr (IsThreaded<MK>) {
    return MX(suspendNode([f = std::move(f)] { return f().node(); }));
  } else if constexpr (requires { Suspension<MK>::of(f); }) {
    return Suspension<MK>::of(std::move(f));
  } else {
    return Monad<MK>::bind(Applicative<MK>::pure(unit), [f = std::move(f)](Unit) { return f(); });
  }
}

// Runs the computation of node from c with the scopes env in scope: an inner computation of
// (value, final c). Over a trampolined inner computation that is not peeled, nothing runs until
// that computation runs, so that a step which runs another computation of the engine to build its
// inner computation (a catch, a mask, a bracket lifted through the context) nests no C++ frame
// however deep such steps nest.
template <class A, class C, class MK, bool ValueOnly = false>
Of<MK, RunOut<A, C, ValueOnly>> run(NodeRef node, C c, Env env = Env()) {
  if constexpr (!IsPeelable<MK> && IsTrampolined<MK>) {
    return suspendInner<MK>([node = std::move(node), c = std::move(c), env = std::move(env)] {
      return runNow<A, C, MK, ValueOnly>(node, c, env);
    });
  } else {
    return runNow<A, C, MK, ValueOnly>(std::move(node), std::move(c), std::move(env));
  }
}
// Runs the computation of node, which has no context, with the scopes env in scope: an inner
// computation of its value.
template <class A, class MK>
Of<MK, A> runValue(NodeRef node, Env env = Env()) {
  if constexpr (IsPeelable<MK>) {
    return Functor<MK>::fmap([](const std::pair<A, Unit>& p) { return p.first; },
                             run<A, Unit, MK>(std::move(node), unit, std::move(env)));
  } else {
    return run<A, Unit, MK, true>(std::move(node), unit, std::move(env));
  }
}

// Functor, Applicative and Monad of a tag K over the engine (C threaded over MK).
template <class K, class C, class MK>
struct ThreadedMonad {
  template <class A>
  static Of<K, std::decay_t<A>> pure(A&& a) {
    return Of<K, std::decay_t<A>>(pureNode(std::decay_t<A>(std::forward<A>(a))));
  }
  template <class MA, class F>
  static auto bind(const MA& m, F k) {
    using A = ValueOf_t<MA>;
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    static_assert(std::is_same_v<KindOf_t<MB>, K>,
                  "bind needs a continuation of the same computation type");
    return MB(NodeRef(makeCounted<BindWith<A, F>>(m.node(), std::move(k))));
  }
  template <class MA, class MB>
  static MB then(const MA& m, const MB& n) {
    return MB(thenBind(m.node(), n.node()));
  }
  template <class F, class MA>
  static auto fmap(F f, const MA& m) {
    using A = ValueOf_t<MA>;
    return Of<K, ResultOf<F, A>>(NodeRef(makeCounted<MapWith<A, F>>(m.node(), std::move(f))));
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
}  // namespace foundry
