// platform/control/io.hpp
//
// Input-output computations. `IO<A>` is a shared, immutable description of an action; running it is
// calling it, and every call runs the action anew. Sequencing (`bind`) builds a graph that a loop
// runs with constant C++ stack depth, however long the chain of binds and however it nests.
//
//   namespace platform = foundry::platform;
//   auto hello = platform::io([] { std::puts("hello"); });                  // IO<Unit>, not run
//   auto n = platform::bind(hello, [](platform::Unit) { return platform::pure<platform::IOK>(42); });
//   n();                                                                     // prints, gives 42
//   auto e = platform::ioError<int>(platform::userError(U"no"));             // throws when run
//   auto zero = [](const platform::SomeException&) { return platform::pure<platform::IOK>(0); };
//   platform::catchException(e, zero)();                                     // 0
//
// Asynchronous exceptions (control/mask.hpp) arrive at each step of a run while the thread is
// unmasked; a handler of `catchException` runs masked (interruptibly, or as masked as the thread
// already was), and the masking state at entry is back once it ends.
//
// Thread-safety: an `IO` value may be run by any number of threads at once; each run is separate.
#pragma once

#include <cxxabi.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/mask.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail::io {
struct Node;
using NodeRef = Ref<Node>;
template <class A>
A run(const NodeRef& root);
template <class A, class F>
NodeRef delayNode(F f);
}  // namespace detail::io

template <class A>
class IO {
 public:
  using value_type = A;

  // The action that calls f (returning A) each time it is run.
  template <class F>
    requires(!std::same_as<std::decay_t<F>, IO> && std::is_invocable_r_v<A, const std::decay_t<F>&>)
  explicit IO(F&& f) : node_(detail::io::delayNode<A>(std::decay_t<F>(std::forward<F>(f)))) {}
  explicit IO(detail::io::NodeRef node) : node_(std::move(node)) {}

  // Runs the action; its failures propagate as exceptions.
  A operator()() const { return detail::io::run<A>(node_); }

  const detail::io::NodeRef& node() const& noexcept { return node_; }
  detail::io::NodeRef node() && noexcept { return std::move(node_); }

 private:
  detail::io::NodeRef node_;
};

struct IOK {
  template <class A>
  using of = IO<A>;
};
template <class A>
struct KindOf<IO<A>> {
  using type = IOK;
  using value = A;
};

// IO's binds only build, and running an action is a loop.
template <>
struct Trampolined<IOK> : std::true_type {};

// The action that calls f; a function returning nothing gives `IO<Unit>`.
template <class F>
auto io(F f);

// The action that raises e.
template <class A = Unit>
IO<A> ioError(IOException e);

// The action that raises the `SomeException` f gives, each time it is run. Inside a run the
// exception goes to the run's handlers without a C++ throw; it leaves the run (`operator()`) as
// the held object, rethrown.
template <class A, class F>
IO<A> raiseIO(F f);

// The action that runs m and, if it raises, runs the action h makes of the exception in its
// place. h declines an exception by rethrowing it (`e.rethrow()`), which passes it on unchanged.
template <class A, class H>
IO<A> catchException(const IO<A>& m, H h);

// The action that runs m in masking state s and restores the state at entry on every exit.
template <class A>
IO<A> withMaskingState(MaskingState s, const IO<A>& m);

// ---------------------------------------------------------------------------------------------
// Implementation.

namespace detail::io {

struct Run;

struct Node : Counted {
  virtual void step(Run& ctx, const NodeRef& self) const = 0;
};

// A pending step of the run: a continuation waiting for a value, or a handler.
struct Frame {
  virtual ~Frame() = default;
  bool isHandler = false;
  bool isMask = false;
  MaskingState restoreTo = MaskingState::Unmasked;
};
// A frame that puts the masking state back when the run passes it, with a value or an exception.
struct MaskFrame : Frame {
  explicit MaskFrame(MaskingState s) {
    isMask = true;
    restoreTo = s;
  }
};
extern const MaskFrame maskFrames[3];
inline const Frame* maskFrameFor(MaskingState s) { return &maskFrames[static_cast<int>(s)]; }
template <class X>
struct ValueFrame : Frame {
  virtual NodeRef apply(const X& x) const = 0;
};
struct HandlerFrame : Frame {
  HandlerFrame() { isHandler = true; }
  virtual NodeRef handle(const SomeException& e) const = 0;
};
struct FrameRef {
  const Frame* frame = nullptr;
  NodeRef owner;
};

struct Run {
  NodeRef cur;
  std::vector<FrameRef> frames;
  void* out = nullptr;  // std::optional<A>* of the run
  bool done = false;
  // Where a step that raises without a C++ throw puts the exception (and sets `done`).
  std::exception_ptr* raising = nullptr;

  template <class X>
  void deliver(const X& x) {
    while (!frames.empty() && (frames.back().frame->isHandler || frames.back().frame->isMask)) {
      // Read before the pop: a handler's frame may hold the last reference to its node.
      const Frame* f = frames.back().frame;
      const bool mask = f->isMask;
      const MaskingState restore = f->restoreTo;
      frames.pop_back();
      if (mask) {
        async::maskState = restore;
        async::pollUnmasked();
      }
    }
    if (frames.empty()) {
      static_cast<std::optional<X>*>(out)->emplace(x);
      done = true;
      return;
    }
    FrameRef top = std::move(frames.back());
    frames.pop_back();
    cur = static_cast<const ValueFrame<X>*>(top.frame)->apply(x);
  }
};

template <class X>
struct PureNode : Node {
  explicit PureNode(X v) : x(std::move(v)) {}
  void step(Run& ctx, const NodeRef&) const override { ctx.deliver(x); }
  X x;
};

template <class X, class F>
struct DelayNode : Node {
  explicit DelayNode(F g) : f(std::move(g)) {}
  void step(Run& ctx, const NodeRef&) const override {
    X x = f();
    ctx.deliver(x);
  }
  F f;
};

template <class A, class F>
NodeRef delayNode(F f) {
  return makeCounted<DelayNode<A, F>>(std::move(f));
}

// Raises the exception f gives (see `raiseIO`).
template <class F>
struct RaiseNode : Node {
  explicit RaiseNode(F g) : f(std::move(g)) {}
  void step(Run& ctx, const NodeRef&) const override {
    *ctx.raising = f().pointer();
    ctx.done = true;  // leaves the loop, which hands the exception to the handlers
  }
  F f;
};

// Runs the action that f makes when the step is reached.
template <class F>
struct SuspendNode : Node {
  explicit SuspendNode(F g) : f(std::move(g)) {}
  void step(Run& ctx, const NodeRef&) const override { ctx.cur = f().node(); }
  F f;
};

template <class Y, class F>
struct BindNode : Node, ValueFrame<Y> {
  BindNode(NodeRef first, F g) : m(std::move(first)), k(std::move(g)) {}
  void step(Run& ctx, const NodeRef& self) const override {
    ctx.frames.push_back(FrameRef{static_cast<const ValueFrame<Y>*>(this), self});
    ctx.cur = m;
  }
  NodeRef apply(const Y& y) const override { return k(y).node(); }
  NodeRef m;
  F k;
};

template <class H>
struct CatchNode : Node, HandlerFrame {
  CatchNode(NodeRef body, H g) : m(std::move(body)), h(std::move(g)) {}
  void step(Run& ctx, const NodeRef& self) const override {
    ctx.frames.push_back(FrameRef{static_cast<const HandlerFrame*>(this), self});
    ctx.cur = m;
  }
  NodeRef handle(const SomeException& e) const override { return h(e).node(); }
  NodeRef m;
  H h;
};

template <class A>
A run(const NodeRef& root) {
  std::optional<A> out;
  Run ctx;
  ctx.cur = root;
  ctx.out = &out;
  std::exception_ptr raised;
  ctx.raising = &raised;
  for (;;) {
    if (raised) {
      FrameRef handler;
      while (!ctx.frames.empty()) {
        FrameRef f = std::move(ctx.frames.back());
        ctx.frames.pop_back();
        if (f.frame->isMask) async::maskState = f.frame->restoreTo;
        if (f.frame->isHandler) {
          handler = std::move(f);
          break;
        }
      }
      if (handler.frame == nullptr) std::rethrow_exception(raised);
      try {
        SomeException e(std::exchange(raised, nullptr));
        // The handler runs masked, at least interruptibly, until it ends.
        MaskingState saved = async::maskState;
        ctx.frames.push_back(FrameRef{maskFrameFor(saved), {}});
        if (saved == MaskingState::Unmasked) async::maskState = MaskingState::MaskedInterruptible;
        ctx.cur = static_cast<const HandlerFrame*>(handler.frame)->handle(e);
      } catch (const abi::__forced_unwind&) {
        throw;
      } catch (...) {
        raised = std::current_exception();
        continue;
      }
    }
    try {
      while (!ctx.done) {
        async::pollUnmasked();
        NodeRef n = std::move(ctx.cur);
        n->step(ctx, n);
      }
      if (!raised) return std::move(*out);
      ctx.done = false;
    } catch (const abi::__forced_unwind&) {
      throw;
    } catch (...) {
      raised = std::current_exception();
    }
  }
}

struct MaskStateNode : Node {
  MaskStateNode(MaskingState st, NodeRef body) : s(st), m(std::move(body)) {}
  void step(Run& ctx, const NodeRef&) const override {
    ctx.frames.push_back(FrameRef{maskFrameFor(async::maskState), {}});
    async::maskState = s;
    async::pollUnmasked();
    ctx.cur = m;
  }
  MaskingState s;
  NodeRef m;
};

template <class MB>
struct IsIO : std::false_type {};
template <class B>
struct IsIO<IO<B>> : std::true_type {};

}  // namespace detail::io

template <>
struct Applicative<IOK> {
  template <class A>
  static IO<std::decay_t<A>> pure(A&& a) {
    return IO<std::decay_t<A>>(detail::io::NodeRef(
        makeCounted<detail::io::PureNode<std::decay_t<A>>>(std::forward<A>(a))));
  }
};
template <>
struct Monad<IOK> {
  template <class A, class F>
  static auto bind(const IO<A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    static_assert(detail::io::IsIO<MB>::value, "bind on IO needs a continuation giving an IO");
    return MB(detail::io::NodeRef(makeCounted<detail::io::BindNode<A, F>>(m.node(), std::move(k))));
  }
  template <class A, class B>
  static IO<B> then(const IO<A>& m, const IO<B>& n) {
    return bind(m, [n](const A&) { return n; });
  }
};
template <>
struct Functor<IOK> {
  template <class F, class A>
  static IO<ResultOf<F, A>> fmap(F f, const IO<A>& m) {
    return Monad<IOK>::bind(
        m, [f = std::move(f)](const A& a) { return Applicative<IOK>::pure(f(a)); });
  }
};

template <class F>
auto io(F f) {
  using R = std::invoke_result_t<const F&>;
  if constexpr (std::is_void_v<R>) {
    return IO<Unit>([f = std::move(f)] {
      f();
      return unit;
    });
  } else {
    return IO<std::decay_t<R>>(std::move(f));
  }
}

template <class A>
IO<A> ioError(IOException e) {
  return IO<A>([e = std::move(e)]() -> A { throw e; });
}

template <class A, class F>
IO<A> raiseIO(F f) {
  return IO<A>(detail::io::NodeRef(makeCounted<detail::io::RaiseNode<F>>(std::move(f))));
}

template <class A, class H>
IO<A> catchException(const IO<A>& m, H h) {
  return IO<A>(detail::io::NodeRef(makeCounted<detail::io::CatchNode<H>>(m.node(), std::move(h))));
}

template <class A>
IO<A> withMaskingState(MaskingState s, const IO<A>& m) {
  return IO<A>(detail::io::NodeRef(makeCounted<detail::io::MaskStateNode>(s, m.node())));
}

// The action that runs the action f makes, each time it is run; f runs as a step of the loop.
template <class F>
auto suspendIO(F f) {
  using MA = std::decay_t<std::invoke_result_t<const F&>>;
  return MA(detail::io::NodeRef(makeCounted<detail::io::SuspendNode<F>>(std::move(f))));
}

template <>
struct Suspension<IOK> {
  template <class F>
  static auto of(F f) {
    return suspendIO(std::move(f));
  }
};

// ---- MonadIO -----------------------------------------------------------------------------------

// The interface of computations that can run `IO` actions: `MonadIO<K>::liftIO(m)` turns the
// action m into a computation of K. `IO` is one, and so is every transformer over one.
template <class K>
struct MonadIO;
template <class K>
concept IsMonadIO = requires { sizeof(MonadIO<K>); };

template <class K, class A>
auto liftIO(const IO<A>& m) {
  return MonadIO<K>::liftIO(m);
}

template <>
struct MonadIO<IOK> {
  template <class A>
  static IO<A> liftIO(const IO<A>& m) {
    return m;
  }
};

// Every transformer over a `MonadIO` computation lifts the action through itself.
template <class K>
  requires IsTransTag<K> && IsMonadIO<typename K::inner>
struct MonadIO<K> {
  template <class A>
  static auto liftIO(const IO<A>& m) {
    return MonadTrans<typename K::trans>::lift(MonadIO<typename K::inner>::liftIO(m));
  }
};

}  // namespace foundry::platform
