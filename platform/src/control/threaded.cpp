#include <platform/control/detail/threaded.hpp>

namespace foundry::platform::detail::threaded {

namespace {

// A value.
struct PureNode : Node {
  explicit PureNode(Box v) : x(std::move(v)) {
    static_assert(sizeof(Box) == kEmbedRoom, "a value's box fills a bind's room");
    producer = &produceFrom;
    dataOffset = static_cast<std::uint16_t>(reinterpret_cast<const char*>(&x) -
                                            reinterpret_cast<const char*>(this));
    embeddable = x.bytes();
    sure = true;
  }
  static bool produceFrom(const void* data, Run& run) {
    run.value = *static_cast<const Box*>(data);
    return true;
  }
  void step(Run& run, const NodeRef&) const override {
    run.value = x;
    run.status = Status::Value;
  }
  void stepThen(Run& run, const NodeRef&, const Cont& k, const ContOwner&) const override {
    run.cur = k.apply(x);
  }
  Box x;
};

// A node followed by a continuation: a re-associated bind, which only ever runs as the whole rest
// of the computation.
struct ThenNode : Node {
  ThenNode(NodeRef first, ContRef then) : m(std::move(first)), k(std::move(then)) {}
  void step(Run& run, const NodeRef&) const override {
    if (m->produce(run)) {
      if (run.status == Status::Running) run.cur = k.k->apply(run.value);
      return;
    }
    m->stepThen(run, m, *k.k, ContOwner{nullptr, &k});
  }
  void stepThen(Run&, const NodeRef&, const Cont&, const ContOwner&) const override {
    FOUNDRY_CONTROL_UNREACHABLE("a re-associated bind runs only as the whole rest");
  }
  NodeRef m;
  ContRef k;
};

// Two continuations in a row.
struct ComposeCont : Counted, Cont {
  ComposeCont(ContRef a, ContRef b) : first(std::move(a)), second(std::move(b)) {}
  NodeRef apply(const Box& y) const override { return thenNode(first.k->apply(y), second); }
  ContRef first;
  ContRef second;
};

// Puts back the scopes of the enclosing environment, then continues with next.
struct RestoreNode : Node {
  RestoreNode(Env e, Box v, ContRef n) : saved(std::move(e)), x(std::move(v)), next(std::move(n)) {}
  void step(Run& run, const NodeRef&) const override {
    run.env = saved;
    run.cur = next.k->apply(x);
  }
  void stepThen(Run&, const NodeRef&, const Cont&, const ContOwner&) const override {
    FOUNDRY_CONTROL_UNREACHABLE("a scope's end runs only as the whole rest");
  }
  Env saved;
  Box x;
  ContRef next;
};
struct RestoreCont : Counted, Cont {
  RestoreCont(Env e, ContRef n) : saved(std::move(e)), next(std::move(n)) {}
  NodeRef apply(const Box& x) const override { return makeCounted<RestoreNode>(saved, x, next); }
  Env saved;
  ContRef next;
};

// m run with the scope {key, r} in scope.
struct ScopeNode : Node {
  ScopeNode(const void* k, Box value, NodeRef body)
      : key(k), r(std::move(value)), m(std::move(body)) {}
  void step(Run& run, const NodeRef&) const override {
    run.env = makeCounted<EnvScope>(key, std::move(run.env), r);
    run.cur = m;
  }
  void stepThen(Run& run, const NodeRef&, const Cont& k, const ContOwner& own) const override {
    Ref<RestoreCont> back = makeCounted<RestoreCont>(run.env, own.retain(k));
    const Cont* kb = back.get();
    run.env = makeCounted<EnvScope>(key, std::move(run.env), r);
    run.cur = thenNode(m, ContRef{std::move(back), kb});
  }
  const void* key;
  Box r;
  NodeRef m;
};

// Gives x to k with the scopes env in scope, whatever follows; empty k: x is the value of the
// whole run.
struct JumpNode : Node {
  JumpNode(ContRef c, Env e, Box v) : k(std::move(c)), env(std::move(e)), x(std::move(v)) {}
  void step(Run& run, const NodeRef&) const override { jump(run); }
  void stepThen(Run& run, const NodeRef&, const Cont&, const ContOwner&) const override {
    jump(run);
  }
  void jump(Run& run) const {
    run.env = env;
    if (k.k != nullptr) {
      run.cur = k.k->apply(x);
    } else {
      run.value = x;
      run.status = Status::Value;
    }
  }
  ContRef k;
  Env env;
  Box x;
};

// m followed by n, whatever m's value.
struct ThenBind : BindNode {
  ThenBind(const NodeRef& m, NodeRef second) : BindNode(m), n(std::move(second)) {
    produceByParts(*m, n.get(), &produceFrom);
  }
  NodeRef follow(const Box&) const override { return n; }
  // Both parts at once: n is sure to give its value once m has given its own.
  static bool produceFrom(const void* data, Run& run) {
    const ThenBind& self = partsOf<ThenBind>(data);
    if (!self.produceFirst(run)) return false;
    if (run.status == Status::Running && !self.n->produce(run)) {
      FOUNDRY_CONTROL_UNREACHABLE("the second part of a bind that gives its value at once does");
    }
    return true;
  }
  NodeRef n;
};

// Releases r, a bind, destroying it directly when it is the last reference (the engine's nodes
// are all made by makeCounted, so r owns one).
void dropBind(NodeRef& r) noexcept {
  if (const Node* p = r.leak()) {
    if (p->unref()) p->destroy();
  }
}

// The continuation that ends a run: the value it is given is the run's value.
struct EndOfRun final : Cont {
  virtual ~EndOfRun() = default;
  NodeRef apply(const Box& x) const override { return pureBox(x); }
};
const EndOfRun kEndOfRun;
const ContRef kEndOfRunRef{Ref<Counted>(), &kEndOfRun};

}  // namespace

const Cont& endOfRun() { return kEndOfRun; }

const Box* valueBoxOf(const Node& n) {
  if (n.producer != &PureNode::produceFrom) return nullptr;
  return &static_cast<const PureNode&>(n).x;
}
const ContRef& endOfRunRef() { return kEndOfRunRef; }

void Node::step(Run& run, const NodeRef& self) const {
  stepThen(run, self, kEndOfRun, ContOwner{nullptr, &kEndOfRunRef});
}

void runLoop(Run& run) {
  while (run.status == Status::Running) {
    NodeRef n = std::move(run.cur);
    n->step(run, n);
  }
}

NodeRef thenNode(NodeRef m, ContRef k) { return makeCounted<ThenNode>(std::move(m), std::move(k)); }

void continueWith(Run& run, NodeRef n, const Cont& k, const ContOwner& own) {
  if (n->produce(run)) {
    if (run.status == Status::Running) run.cur = k.apply(run.value);
    return;
  }
  if (&k == &kEndOfRun) {
    run.cur = std::move(n);  // n is the whole rest
    return;
  }
  run.cur = thenNode(std::move(n), own.retain(k));
}

const Box& envOf(const Run& run, const void* key) {
  for (const EnvScope* f = run.env.get(); f != nullptr; f = f->parent.get()) {
    if (f->key == key) return f->r;
  }
  FOUNDRY_CONTROL_UNREACHABLE("a computation reading an environment runs only inside its scope");
}

NodeRef thenBind(const NodeRef& m, NodeRef n) { return makeCounted<ThenBind>(m, std::move(n)); }

NodeRef pureBox(Box x) { return makeCounted<PureNode>(std::move(x)); }

NodeRef scopeBox(const void* key, Box r, NodeRef body) {
  return makeCounted<ScopeNode>(key, std::move(r), std::move(body));
}

NodeRef jumpNode(ContRef k, Env env, Box x) {
  return makeCounted<JumpNode>(std::move(k), std::move(env), std::move(x));
}

// A bind whose continuation gives another bind (a loop written with bind) runs the next one here,
// without going back through the run loop.
void BindNode::step(Run& run, const NodeRef& self) const {
  const BindNode* b = this;
  NodeRef held;  // owns b once it is not this
  for (;;) {
    if (!b->produceFirst(run)) {
      if (b == this) {
        first_->stepThen(run, m_, *this, ContOwner{&self, nullptr});
      } else {
        run.cur = std::move(held);
      }
      return;
    }
    if (run.status != Status::Running) return;  // stopped
    NodeRef next = b->follow(run.value);
    if (next->mark != &kBindMark) {
      run.cur = std::move(next);
      return;
    }
    held.swap(next);
    dropBind(next);  // the bind just run
    b = static_cast<const BindNode*>(held.get());
  }
}

void BindNode::stepThen(Run& run, const NodeRef& me, const Cont& next, const ContOwner& own) const {
  if (produceFirst(run)) {
    if (run.status == Status::Running) continueWith(run, apply(run.value), next, own);
    return;
  }
  // (m >>= k) >>= next  becomes  m >>= (\y -> k y >>= next)
  auto rest =
      makeCounted<ComposeCont>(ContRef{me, static_cast<const Cont*>(this)}, own.retain(next));
  const Cont* kr = rest.get();
  run.cur = thenNode(m_, ContRef{std::move(rest), kr});
}

}  // namespace foundry::platform::detail::threaded
