// Data.Binary.Get.Internal
//
// The engine of the incremental decoder. A `Get<A>` consumes strict input chunks as they arrive
// and ends in a `Decoder`: `Fail` (unconsumed input, message), `Partial` (give me the next chunk,
// or `std::nullopt` for end of input), `Done` (unconsumed input, value) or `BytesRead` (how many
// bytes have been consumed so far?). Decoding never blocks and never reads further than its
// readers ask. Here are the decoder computation, its internal result, the chunk-gathering reader
// `withInputChunks` with the n-byte readers built on it, and the combinators that shape how a
// decoder consumes its input (`isolate`, `lookAhead`, `label`, `remaining`, ...).
//
//   namespace gi = foundry::data_binary_get_internal;
//   namespace platform = foundry::platform;
//   auto sum2 = gi::readN(2, [](const platform::ByteString& b) { return b[0] + b[1]; });
//   auto d = gi::runGetIncremental(sum2);                       // Partial: waits for input
//   d = d.partial().k(platform::ByteString::pack({1}));         // Partial: one byte short
//   d = d.partial().k(platform::ByteString::pack({2, 9}));      // Done: value 3, input {9}
//
// Continuations are multi-shot: a `Partial` may be resumed any number of times, with the same or
// different chunks, each resumption independent of the others. Decoders, `Get` values and chunks
// are immutable and may be shared between threads. Stack depth is constant in the length of the
// input and of the chain of binds: the engine bounces back to its driver every ten nested
// steps.
#pragma once

#include <any>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>
#include <platform/memory/pool.hpp>
#include <platform/memory/release.hpp>
#include <platform/memory/shared_function.hpp>

namespace foundry {
namespace data_binary_get_internal {

// ---- The internal decoder ---------------------------------------------------------------------

namespace detail {
struct Frame;
}  // namespace detail

// The state of a running decoder. `Bounce` is the engine's own step back to its driver and never
// reaches a caller of `runGetIncremental`, `latchEndOfInput` or the continuations they return; a
// bounce that carries a walker's frame asks the driver to push it before going on.
template <class A>
class Decoder {
 public:
  using value_type = A;
  enum class Tag { Fail, Partial, Done, BytesRead, Bounce };

  struct FailV {
    platform::ByteString input;
    platform::String message;
  };
  struct PartialV {
    platform::SharedFunction<Decoder(std::optional<platform::ByteString>)> k;
  };
  struct DoneV {
    platform::ByteString input;
    A value;
  };
  struct BytesReadV {
    platform::Int64 count;
    platform::SharedFunction<Decoder(platform::Int64)> k;
  };
  struct BounceV {
    platform::SharedFunction<Decoder()> next;
    std::shared_ptr<const detail::Frame> frame;  // pushed before next runs, when set
  };

  static Decoder Fail(platform::ByteString input, platform::String message) {
    return Decoder(FailV{std::move(input), std::move(message)});
  }
  static Decoder Partial(platform::SharedFunction<Decoder(std::optional<platform::ByteString>)> k) {
    return Decoder(PartialV{std::move(k)});
  }
  static Decoder Done(platform::ByteString input, A value) {
    return Decoder(DoneV{std::move(input), std::move(value)});
  }
  static Decoder BytesRead(platform::Int64 count,
                           platform::SharedFunction<Decoder(platform::Int64)> k) {
    return Decoder(BytesReadV{count, std::move(k)});
  }
  static Decoder bounce(platform::SharedFunction<Decoder()> next) {
    return Decoder(BounceV{std::move(next), nullptr});
  }
  // The walker's frame f, to be pushed on the driver's stack, above which inner goes on.
  static Decoder pushFrame(std::shared_ptr<const detail::Frame> f, Decoder inner) {
    return Decoder(BounceV{[inner] { return inner; }, std::move(f)});
  }

  [[nodiscard]] Tag tag() const noexcept { return static_cast<Tag>(v_.index()); }
  [[nodiscard]] bool isFail() const noexcept { return tag() == Tag::Fail; }
  [[nodiscard]] bool isPartial() const noexcept { return tag() == Tag::Partial; }
  [[nodiscard]] bool isDone() const noexcept { return tag() == Tag::Done; }
  [[nodiscard]] bool isBytesRead() const noexcept { return tag() == Tag::BytesRead; }
  [[nodiscard]] bool isBounce() const noexcept { return tag() == Tag::Bounce; }
  // The fields of the constructor the decoder holds; asking for another is a program fault.
  [[nodiscard]] const FailV& fail() const { return std::get<FailV>(v_); }
  [[nodiscard]] const PartialV& partial() const { return std::get<PartialV>(v_); }
  [[nodiscard]] const DoneV& done() const { return std::get<DoneV>(v_); }
  [[nodiscard]] const BytesReadV& bytesRead() const { return std::get<BytesReadV>(v_); }
  [[nodiscard]] const BounceV& bounced() const { return std::get<BounceV>(v_); }
  // The fields of a `Fail`, moved out: a walker that passes a failure on extends its message
  // without copying it.
  [[nodiscard]] FailV takeFail() && { return std::move(std::get<FailV>(v_)); }
  // The fields of a `Done`, moved out: a driver hands the value over without copying it.
  [[nodiscard]] DoneV takeDone() && { return std::move(std::get<DoneV>(v_)); }

 private:
  template <class V>
  explicit Decoder(V v) : v_(std::move(v)) {}
  std::variant<FailV, PartialV, DoneV, BytesReadV, BounceV> v_;
};

// The value a running `Get` hands to the end of its run, whatever type the runner chose.
using Box = std::any;
// What a running `Get` answers.
using Result = Decoder<Box>;

template <class A>
class Kont;
template <class A>
class Get;

namespace detail {

// Small enough that a run of nested steps stays within the processor's return-address prediction;
// deeper nesting costs a mispredicted return per frame when it unwinds.
inline constexpr int kMaxDepth = 10;
[[gnu::tls_model("initial-exec")]] extern constinit thread_local int depth;

// Counts nested engine steps on this thread; `deep` tells a step to bounce to the driver.
struct DepthGuard {
  bool deep;
  DepthGuard() noexcept : deep(++depth > kMaxDepth) {}
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

// Runs a decoder of the engine until it is in one of its four visible states, keeping the frames
// of the walkers it meets on a stack of its own (Internal.cpp).
Result runFrames(Result d);

// Runs bounces until the decoder is in one of its four visible states.
template <class A>
Decoder<A> resolve(Decoder<A> d) {
  if (!d.isBounce()) return d;
  if constexpr (std::is_same_v<A, Box>) {
    return runFrames(std::move(d));
  }
  int saved = depth;
  depth = 0;
  try {
    while (d.isBounce()) {
      Decoder<A> next = d.bounced().next();
      d = std::move(next);
    }
  } catch (...) {
    depth = saved;
    throw;
  }
  depth = saved;
  return d;
}

// The base of decoder nodes: a counted node of the platform's substrate (released without an
// atomic write at count 1, destroyed without nesting), made in a pool block by `Get::make`. Nodes
// are immutable once built and may be shared between threads.
class ImplBase : public platform::Counted {
 protected:
  ImplBase() noexcept = default;
};

// A handle on a node: owning, unowned (a process-wide decoder such as a fixed reader, tagged so
// that copies never count) or empty.
using NodeRef = platform::Ref<ImplBase>;

// The handle of a running node, handed to its run so that it can keep itself alive when a
// continuation or a bounce outlives the call.
using Owner = NodeRef;

}  // namespace detail

// A success continuation: given the remaining input and a value, it goes on decoding. Engine code
// receives continuations by reference and calls `share()` for a copy that outlives the call
// (a suspended `Partial` or `BytesRead`); it never keeps the reference itself.
template <class A>
class Kont {
 public:
  virtual ~Kont() = default;
  Result operator()(platform::ByteString in, A value) const {
    detail::DepthGuard g;
    if (g.deep) {
      std::shared_ptr<const Kont> k = share();
      return Result::bounce([k, in, value] { return k->invoke(in, value); });
    }
    return invoke(std::move(in), std::move(value));
  }
  // The continuation's body; call it through operator(), which keeps the stack shallow.
  virtual Result invoke(platform::ByteString in, A value) const = 0;
  [[nodiscard]] virtual std::shared_ptr<const Kont> share() const = 0;
};
template <class A>
using KontPtr = std::shared_ptr<const Kont<A>>;

namespace detail {

template <class A, class B, class F>
class SharedKont final : public Kont<A>, public std::enable_shared_from_this<SharedKont<A, B, F>> {
 public:
  SharedKont(F f, KontPtr<B> outer, Owner keep)
      : f_(std::move(f)), outer_(std::move(outer)), keep_(std::move(keep)) {}
  // A long chain of continuations is released link by link.
  ~SharedKont() override { platform::releaseIteratively(std::move(outer_)); }
  Result invoke(platform::ByteString in, A a) const override {
    return f_(std::move(in), std::move(a), *outer_);
  }
  KontPtr<A> share() const override { return this->shared_from_this(); }

 private:
  F f_;
  KontPtr<B> outer_;
  Owner keep_;  // the node whose members f_ refers to
};

// A continuation that lives on the stack of the step that made it: f(in, a, outer) with outer
// the continuation of the enclosing step. `owner` is the node f refers to, kept alive by copies.
template <class A, class B, class F>
class LocalKont final : public Kont<A> {
 public:
  LocalKont(F f, const Kont<B>& outer, const Owner* owner)
      : f_(std::move(f)), outer_(outer), owner_(owner) {}
  Result invoke(platform::ByteString in, A a) const override {
    return f_(std::move(in), std::move(a), outer_);
  }
  KontPtr<A> share() const override {
    return platform::makePooled<SharedKont<A, B, F>>(f_, outer_.share(),
                                                     owner_ ? *owner_ : Owner());
  }

 private:
  F f_;
  const Kont<B>& outer_;
  const Owner* owner_;
};

// The body of a step whose lambda captures a few plain words (a node pointer, a count), held as
// bytes and called through one function made for the lambda: the continuations around it are
// then one class per pair of value types rather than one per step, which keeps every program
// that builds decoders from compiling a continuation class, its shared form and their tables for
// each step.
template <class F>
inline constexpr bool kSmallStep =
    std::is_trivially_copyable_v<F> && sizeof(F) <= 16 && alignof(F) <= alignof(void*);

template <class A, class B>
class SmallStep {
 public:
  template <class F>
  explicit SmallStep(const F& f) noexcept : call_(&callAs<F>) {
    ::new (static_cast<void*>(bytes_)) F(f);
  }
  Result operator()(platform::ByteString in, A a, const Kont<B>& outer) const {
    return call_(bytes_, std::move(in), std::move(a), outer);
  }

 private:
  template <class F>
  static Result callAs(const void* f, platform::ByteString in, A a, const Kont<B>& outer) {
    return (*std::launder(static_cast<const F*>(f)))(std::move(in), std::move(a), outer);
  }
  Result (*call_)(const void*, platform::ByteString, A, const Kont<B>&);
  alignas(void*) unsigned char bytes_[16];
};

template <class B, class A, class F>
auto localKont(F f, const Kont<B>& outer, const Owner* owner) {
  if constexpr (kSmallStep<F>) {
    return LocalKont<A, B, SmallStep<A, B>>(SmallStep<A, B>(f), outer, owner);
  } else {
    return LocalKont<A, B, F>(std::move(f), outer, owner);
  }
}

// A self-contained continuation on the heap: f(in, a).
template <class A, class F>
class FnKont final : public Kont<A>, public std::enable_shared_from_this<FnKont<A, F>> {
 public:
  explicit FnKont(F f) : f_(std::move(f)) {}
  Result invoke(platform::ByteString in, A a) const override {
    return f_(std::move(in), std::move(a));
  }
  KontPtr<A> share() const override { return this->shared_from_this(); }

 private:
  F f_;
};

}  // namespace detail

template <class A, class F>
KontPtr<A> makeKont(F f) {
  return std::make_shared<detail::FnKont<A, F>>(std::move(f));
}

// The `Done` continuation: ends the run with the remaining input and the value.
template <class A>
class DoneKont final : public Kont<A> {
 public:
  Result invoke(platform::ByteString in, A a) const override {
    return Result::Done(std::move(in), Box(std::move(a)));
  }
  KontPtr<A> share() const override { return instance(); }
  static const std::shared_ptr<const DoneKont>& instance() {
    static const std::shared_ptr<const DoneKont> k = std::make_shared<const DoneKont>();
    return k;
  }
};

// ---- The decoder computation ------------------------------------------------------------------

// A decoder computation producing an A. Running it means calling `run` with the current input
// chunk and the success continuation; it answers a `Result`. A `Get` has no side effects and may be
// run any number of times, from any thread.
template <class A>
class Get {
 public:
  using value_type = A;
  struct Impl : detail::ImplBase {
    // self is the handle this node is run through.
    virtual Result run(const detail::Owner& self, platform::ByteString in,
                       const Kont<A>& ks) const = 0;
    // A fixed-width reader whose bytes are all in `in` reads its value into out, drops the bytes
    // from `in` and answers true; every other node, and a reader short of bytes, answers false.
    // (An optional returned by value would be stored and reloaded in pieces, a processor stall.)
    virtual bool readInPlace(platform::ByteString& /*in*/, std::optional<A>& /*out*/) const {
      return false;
    }
    // One step of a right-nested chain taken in the caller's frame: a node whose run would read
    // in place and then run another Get of this type on the same continuation reads, stores that
    // Get in cur (which may release this node) and answers true. Otherwise nothing changes.
    virtual bool stepInPlace(platform::ByteString& /*in*/, Get& /*cur*/) const { return false; }
  };

  // A new node of type Node (derived from Impl, built from args) and its handle.
  template <class Node, class... Args>
  static Get make(Args&&... args) {
    static_assert(std::is_base_of_v<Impl, Node> && alignof(Node) <= 16,
                  "a pooled node of this Get");
    return Get(detail::NodeRef(platform::makeCounted<Node>(std::forward<Args>(args)...)));
  }
  // A handle on g's node that holds no reference, so that copying it costs no reference
  // counting; g must outlive every copy (a process-wide decoder such as a fixed reader).
  static Get unowned(const Get& g) { return Get(detail::NodeRef::unowned(g.impl_.get())); }
  // The Get whose function is f(chunk, ks) -> Result.
  template <class F>
    requires(std::is_invocable_r_v<Result, const F&, platform::ByteString, const Kont<A>&> &&
             !std::is_same_v<std::decay_t<F>, Get>)
  explicit Get(F f);

  Get(const Get&) = default;
  Get(Get&&) noexcept = default;
  Get& operator=(Get other) noexcept {
    impl_.swap(other.impl_);
    return *this;
  }
  ~Get() = default;  // a long chain of nodes is released link by link

  Result run(platform::ByteString in, const Kont<A>& ks) const {
    return node()->run(impl_, std::move(in), ks);
  }
  // As run, but first takes in this frame every step that reads in place: a chain of binds over
  // one chunk then needs no continuation and no stack frame per step.
  Result runSteps(platform::ByteString in, const Kont<A>& ks) const {
    Get cur{detail::NodeRef()};
    if (!node()->stepInPlace(in, cur)) return run(std::move(in), ks);
    while (cur.node()->stepInPlace(in, cur)) {
    }
    return cur.run(std::move(in), ks);
  }
  [[nodiscard]] const Impl* node() const noexcept { return static_cast<const Impl*>(impl_.get()); }

 private:
  explicit Get(detail::NodeRef r) noexcept : impl_(std::move(r)) {}
  detail::Owner impl_;
};

// The function of a Get: (chunk, success continuation) -> Result.
template <class A>
auto runCont(const Get<A>& g) {
  return [g](platform::ByteString in, const Kont<A>& ks) { return g.run(std::move(in), ks); };
}

// Runs g on in to the end: its value, boxed, ends the run with the remaining input (`Done`).
template <class A>
Result runToDone(const Get<A>& g, platform::ByteString in = platform::ByteString()) {
  return g.run(std::move(in), *DoneKont<A>::instance());
}

namespace detail {

template <class A, class F>
struct FnGet : Get<A>::Impl {
  explicit FnGet(F fn) : f(std::move(fn)) {}
  Result run(const Owner&, platform::ByteString in, const Kont<A>& ks) const override {
    return f(std::move(in), ks);
  }
  F f;
};

// Suspends a node's run as a bounce, so that the stack unwinds before it goes on.
// The suspended run calls the node's run through its table, so that one bounce type serves
// every node of a value type.
template <class A>
Result bounceRun(const typename Get<A>::Impl* node, const Owner& self, platform::ByteString in,
                 const Kont<A>& ks) {
  KontPtr<A> k = ks.share();
  return Result::bounce([self, node, in, k] { return node->run(self, in, *k); });
}

}  // namespace detail

template <class A>
template <class F>
  requires(std::is_invocable_r_v<Result, const F&, platform::ByteString, const Kont<A>&> &&
           !std::is_same_v<std::decay_t<F>, Get<A>>)
Get<A>::Get(F f) : Get(make<detail::FnGet<A, F>>(std::move(f))) {}

template <class T>
struct IsGet : std::false_type {};
template <class T>
struct IsGet<Get<T>> : std::true_type {};

// ---- Sequencing -------------------------------------------------------------------------------

namespace detail {

template <class A>
struct PureGet : Get<A>::Impl {
  explicit PureGet(A v) : x(std::move(v)) {}
  Result run(const Owner&, platform::ByteString in, const Kont<A>& ks) const override {
    return ks(std::move(in), x);
  }
  A x;
};

template <class A, class B, class F>
struct FmapGet : Get<B>::Impl {
  FmapGet(const Get<A>& mm, F ff) : m(mm), f(std::move(ff)) {}
  Result run(const Owner& self, platform::ByteString in, const Kont<B>& ks) const override {
    DepthGuard g;
    if (g.deep) return bounceRun(this, self, std::move(in), ks);
    if (std::optional<A> a; m.node()->readInPlace(in, a))
      return ks(std::move(in), f(std::move(*a)));
    auto step = [this](platform::ByteString i, A a, const Kont<B>& outer) {
      return outer(std::move(i), f(std::move(a)));
    };
    auto kk = localKont<B, A>(step, ks, &self);
    return m.run(std::move(in), kk);
  }
  Get<A> m;
  F f;
};

template <class A, class B, class F>
struct BindGet : Get<B>::Impl {
  BindGet(const Get<A>& mm, F kk) : m(mm), k(std::move(kk)) {}
  Result run(const Owner& self, platform::ByteString in, const Kont<B>& ks) const override {
    DepthGuard g;
    if (g.deep) return bounceRun(this, self, std::move(in), ks);
    if (std::optional<A> a; m.node()->readInPlace(in, a))
      return Get<B>(k(std::move(*a))).runSteps(std::move(in), ks);
    auto step = [this](platform::ByteString i, A a, const Kont<B>& outer) {
      return Get<B>(k(std::move(a))).runSteps(std::move(i), outer);
    };
    auto kk = localKont<B, A>(step, ks, &self);
    return m.run(std::move(in), kk);
  }
  bool stepInPlace(platform::ByteString& in, Get<B>& cur) const override {
    std::optional<A> a;
    if (!m.node()->readInPlace(in, a)) return false;
    cur = k(std::move(*a));
    return true;
  }
  Get<A> m;
  F k;
};

template <class A, class B>
struct ThenGet : Get<B>::Impl {
  ThenGet(const Get<A>& mm, const Get<B>& nn) : m(mm), n(nn) {}
  Result run(const Owner& self, platform::ByteString in, const Kont<B>& ks) const override {
    DepthGuard g;
    if (g.deep) return bounceRun(this, self, std::move(in), ks);
    if (std::optional<A> a; m.node()->readInPlace(in, a)) return n.runSteps(std::move(in), ks);
    auto step = [this](platform::ByteString i, A, const Kont<B>& outer) {
      return n.runSteps(std::move(i), outer);
    };
    auto kk = localKont<B, A>(step, ks, &self);
    return m.run(std::move(in), kk);
  }
  bool stepInPlace(platform::ByteString& in, Get<B>& cur) const override {
    std::optional<A> a;
    if (!m.node()->readInPlace(in, a)) return false;
    cur = n;
    return true;
  }
  Get<A> m;
  Get<B> n;
};

template <class A, class B>
struct ThenLeftGet : Get<A>::Impl {
  ThenLeftGet(const Get<A>& mm, const Get<B>& nn) : m(mm), n(nn) {}
  Result run(const Owner& self, platform::ByteString in, const Kont<A>& ks) const override {
    DepthGuard g;
    if (g.deep) return bounceRun(this, self, std::move(in), ks);
    auto step = [this](platform::ByteString i, A a, const Kont<A>& outer) {
      auto keepA = [a](platform::ByteString i2, B, const Kont<A>& outer2) {
        return outer2(std::move(i2), a);
      };
      auto k2 = localKont<A, B>(keepA, outer, nullptr);
      return n.run(std::move(i), k2);
    };
    auto kk = localKont<A, A>(step, ks, &self);
    return m.run(std::move(in), kk);
  }
  Get<A> m;
  Get<B> n;
};

}  // namespace detail

template <class A>
Get<std::decay_t<A>> pureG(A&& x) {
  return Get<std::decay_t<A>>::template make<detail::PureGet<std::decay_t<A>>>(std::forward<A>(x));
}

// `fmap`: f applied to the value of m.
template <class F, class A, class B = std::decay_t<std::invoke_result_t<const F&, A>>>
Get<B> fmapG(F f, const Get<A>& m) {
  return Get<B>::template make<detail::FmapGet<A, B, F>>(m, std::move(f));
}

// `>>=`: m, then the Get that k makes from its value.
template <class A, class F, class GB = std::decay_t<std::invoke_result_t<const F&, A>>>
  requires IsGet<GB>::value
GB bindG(const Get<A>& m, F k) {
  using B = typename GB::value_type;
  return GB::template make<detail::BindGet<A, B, F>>(m, std::move(k));
}

// `*>`: m, then n; n's value.
template <class A, class B>
Get<B> thenG(const Get<A>& m, const Get<B>& n) {
  return Get<B>::template make<detail::ThenGet<A, B>>(m, n);
}

// `<*`: m, then n; m's value.
template <class A, class B>
Get<A> thenLeftG(const Get<A>& m, const Get<B>& n) {
  return Get<A>::template make<detail::ThenLeftGet<A, B>>(m, n);
}

// `<*>`: the function of mf applied to the value of mx, mf running first.
template <class FN, class A>
auto apG(const Get<FN>& mf, const Get<A>& mx) {
  return bindG(mf, [mx](FN f) { return fmapG([f](A a) { return f(std::move(a)); }, mx); });
}

template <class F, class A, class B>
auto liftA2G(F f, const Get<A>& ma, const Get<B>& mb) {
  return bindG(ma, [f, mb](A a) { return fmapG([f, a](B b) { return f(a, std::move(b)); }, mb); });
}

// `<$`: m's value replaced by x.
template <class X, class A>
Get<std::decay_t<X>> replaceG(X&& x, const Get<A>& m) {
  return fmapG([v = std::decay_t<X>(std::forward<X>(x))](const A&) { return v; }, m);
}

// `fail`: a Get that fails with the message, the current input unconsumed.
template <class A>
Get<A> failG(platform::String message) {
  return Get<A>([message = std::move(message)](platform::ByteString in, const Kont<A>&) {
    return Result::Fail(std::move(in), message);
  });
}

// The current input chunk, and its replacement.
Get<platform::ByteString> get();
Get<platform::Unit> put(platform::ByteString s);

// ---- Start and the end-of-input latch ---------------------------------------------------------

namespace detail {

template <class A>
Decoder<A> closedForm(Decoder<A> d) {
  while (true) {
    d = resolve(std::move(d));
    if (d.isPartial()) {
      Decoder<A> next = d.partial().k(std::nullopt);
      d = std::move(next);
      continue;
    }
    if (d.isBytesRead()) {
      auto k = d.bytesRead().k;
      return Decoder<A>::BytesRead(d.bytesRead().count,
                                   [k](platform::Int64 m) { return closedForm(k(m)); });
    }
    return d;
  }
}

}  // namespace detail

// The decoder with the end-of-input latch: once end of input has been given to one of its
// `Partial` states, every later request for input inside it is answered with end of input at
// once, so the caller never sees `Partial` again. The end-of-input answer of each `Partial` is
// computed at most once.
template <class A>
Decoder<A> latchEndOfInput(Decoder<A> d) {
  d = detail::resolve(std::move(d));
  if (d.isPartial()) {
    auto k = d.partial().k;
    platform::Lazy<Decoder<A>> closed([k] { return detail::closedForm(k(std::nullopt)); });
    return Decoder<A>::Partial([k, closed](std::optional<platform::ByteString> c) -> Decoder<A> {
      if (!c) return closed.force();
      return latchEndOfInput(k(std::move(c)));
    });
  }
  if (d.isBytesRead()) {
    auto k = d.bytesRead().k;
    return Decoder<A>::BytesRead(d.bytesRead().count,
                                 [k](platform::Int64 m) { return latchEndOfInput(k(m)); });
  }
  return d;
}

// `fmap` over a decoder: the value of `Done` mapped, every continuation's result mapped too.
template <class F, class A, class B = std::decay_t<std::invoke_result_t<const F&, const A&>>>
Decoder<B> fmapDecoder(F f, const Decoder<A>& d) {
  switch (d.tag()) {
    case Decoder<A>::Tag::Fail:
      return Decoder<B>::Fail(d.fail().input, d.fail().message);
    case Decoder<A>::Tag::Done:
      return Decoder<B>::Done(d.done().input, f(d.done().value));
    case Decoder<A>::Tag::Partial: {
      auto k = d.partial().k;
      return Decoder<B>::Partial([f, k](std::optional<platform::ByteString> c) {
        return fmapDecoder(f, k(std::move(c)));
      });
    }
    case Decoder<A>::Tag::BytesRead: {
      auto k = d.bytesRead().k;
      return Decoder<B>::BytesRead(d.bytesRead().count,
                                   [f, k](platform::Int64 n) { return fmapDecoder(f, k(n)); });
    }
    case Decoder<A>::Tag::Bounce: {
      // A bounce of the engine may carry walker frames, which only its driver can keep.
      if constexpr (std::is_same_v<A, Box>) return fmapDecoder(f, detail::resolve(d));
      auto next = d.bounced().next;
      return Decoder<B>::bounce([f, next] { return fmapDecoder(f, next()); });
    }
  }
  FOUNDRY_ASSERT(false);
  return Decoder<B>::Fail({}, {});
}

// `<$`: the value of `Done` replaced by x.
template <class X, class A>
Decoder<std::decay_t<X>> replaceDecoder(X&& x, const Decoder<A>& d) {
  return fmapDecoder([v = std::decay_t<X>(std::forward<X>(x))](const A&) { return v; }, d);
}

// The value a run handed to the `Done` continuation of a Get<A>. A box is its own value: boxing a
// `Box` keeps what it holds, so a Get<Box> hands over the box itself.
template <class A>
A unbox(const Box& b) {
  if constexpr (std::is_same_v<A, Box>) {
    return b;
  } else {
    return std::any_cast<const A&>(b);
  }
}

// The value a run handed to the `Done` continuation, moved out of its box.
template <class A>
A unboxMove(Box&& b) {
  if constexpr (std::is_same_v<A, Box>) {
    return std::move(b);
  } else {
    return std::move(*std::any_cast<A>(&b));
  }
}

// The decoder started on the empty chunk with the `Done` continuation, latched.
template <class A>
Decoder<A> runGetIncremental(const Get<A>& g) {
  Result r = latchEndOfInput(runToDone(g));
  return fmapDecoder([](const Box& b) { return unbox<A>(b); }, r);
}

// ---- Asking for input -------------------------------------------------------------------------

// A `Partial` that answers end of input with `atEnd` and a non-empty chunk with `onChunk`; an
// empty chunk gives back the same `Partial`, so an empty chunk never reaches a reader.
Result awaitInput(platform::Lazy<Result> atEnd,
                  platform::SharedFunction<Result(platform::ByteString)> onChunk);

namespace detail {
struct RestoreBuffer;
}  // namespace detail

// A persistent list of chunks in arrival order (newest last), shared between the states of a
// suspended decoder so that resuming one state never changes another.
class ChunkList {
 public:
  ChunkList() = default;
  [[nodiscard]] ChunkList snoc(platform::ByteString c) const;
  [[nodiscard]] bool empty() const noexcept { return !last_; }
  [[nodiscard]] std::vector<platform::ByteString> toVector() const;
  // The chunks added after mark, an earlier state of this list, in arrival order.
  [[nodiscard]] std::vector<platform::ByteString> since(const ChunkList& mark) const;

 private:
  friend struct detail::RestoreBuffer;
  struct Cell;
  std::shared_ptr<const Cell> last_;
};

namespace detail {

template <class S, class B, class Consume, class OnSuccess, class OnFailure>
struct GatherFns {
  Consume consume;
  OnSuccess onSuccess;
  OnFailure onFailure;
};

template <class S, class B, class Fns>
Result gatherAwait(S s, ChunkList collected, KontPtr<B> ks, std::shared_ptr<const Fns> fns) {
  platform::Lazy<Result> atEnd([collected, ks, fns] {
    return resolve(fns->onFailure(collected.toVector()).run(platform::ByteString(), *ks));
  });
  return awaitInput(
      std::move(atEnd), [s = std::move(s), collected, ks, fns](platform::ByteString c) -> Result {
        auto r = fns->consume(s, c);
        if (r.isRight()) {
          std::vector<platform::ByteString> chunks = collected.toVector();
          chunks.push_back(r.fromRight().first);
          return (*ks)(r.fromRight().second, fns->onSuccess(chunks));
        }
        return gatherAwait<S, B, Fns>(r.fromLeft(), collected.snoc(std::move(c)), ks, fns);
      });
}

}  // namespace detail

// The chunk-gathering reader. consume(state, chunk) answers `Left` new state (the chunk does not
// complete the request) or `Right` (want, rest) (it does; want belongs to the request, rest
// follows it). It is called for the current chunk, then for each arriving non-empty chunk. On
// completion the value is onSuccess(collected chunks, then want) and decoding goes on with rest;
// at end of input the Get onFailure(collected chunks) runs on the empty chunk with the same
// continuation (computed at most once). Nothing is copied.
template <class S, class Consume, class OnSuccess, class OnFailure,
          class B = std::decay_t<
              std::invoke_result_t<OnSuccess&, const std::vector<platform::ByteString>&>>>
Get<B> withInputChunks(S s0, Consume consume, OnSuccess onSuccess, OnFailure onFailure) {
  using Fns = detail::GatherFns<S, B, Consume, OnSuccess, OnFailure>;
  auto fns = std::make_shared<const Fns>(
      Fns{std::move(consume), std::move(onSuccess), std::move(onFailure)});
  return Get<B>([s0 = std::move(s0), fns](platform::ByteString in, const Kont<B>& ks) -> Result {
    auto r = fns->consume(s0, in);
    if (r.isRight()) {
      std::vector<platform::ByteString> chunks{r.fromRight().first};
      return ks(r.fromRight().second, fns->onSuccess(chunks));
    }
    return detail::gatherAwait<S, B, Fns>(r.fromLeft(), ChunkList().snoc(std::move(in)), ks.share(),
                                          fns);
  });
}

// A Get that fails with the chunks joined and "not enough bytes".
template <class A>
Get<A> failOnEOF(const std::vector<platform::ByteString>& chunks) {
  platform::ByteString all = platform::ByteString::concat(chunks);
  return Get<A>([all](platform::ByteString, const Kont<A>&) {
    return Result::Fail(all, U"not enough bytes");
  });
}

// The n-byte gather: wants n bytes in all; a chunk that completes the request is taken whole.
platform::Either<platform::Int, std::pair<platform::ByteString, platform::ByteString>>
consumeAtLeast(platform::Int wanted, const platform::ByteString& c);
// Drops the empty chunks at the front, then joins the rest (a single chunk is used itself).
platform::ByteString joinChunks(const std::vector<platform::ByteString>& chunks);
// The gathering Get of n bytes: one contiguous chunk holding them at its start.
Get<platform::ByteString> gatherN(platform::Int n);

namespace detail {

template <class A, class F>
struct ReadNGet : Get<A>::Impl {
  ReadNGet(platform::Int nn, F ff) : n(nn), f(std::move(ff)), gather(gatherN(nn)) {}
  bool readInPlace(platform::ByteString& in, std::optional<A>& out) const override {
    if (in.length() < n) return false;
    out.emplace(f(in));
    in.unsafeDropInPlace(static_cast<std::size_t>(n));
    return true;
  }
  Result run(const Owner& self, platform::ByteString in, const Kont<A>& ks) const override {
    if (std::optional<A> v; ReadNGet::readInPlace(in, v)) return ks(std::move(in), std::move(*v));
    auto step = [this](platform::ByteString, platform::ByteString j, const Kont<A>& outer) {
      A v = f(j);
      j.unsafeDropInPlace(static_cast<std::size_t>(n));
      return outer(std::move(j), std::move(v));
    };
    auto kk = localKont<A, platform::ByteString>(step, ks, &self);
    return gather.run(std::move(in), kk);
  }
  platform::Int n;
  F f;
  Get<platform::ByteString> gather;  // the n-byte gather, made once
};

}  // namespace detail

// Reads n bytes (n not negative) with f, which receives a chunk holding them at its start: the
// current chunk when it has enough, else the gathered chunks joined. The input goes on after them.
template <class F,
          class A = std::decay_t<std::invoke_result_t<const F&, const platform::ByteString&>>>
Get<A> readN(platform::Int n, F f) {
  return Get<A>::template make<detail::ReadNGet<A, F>>(n, std::move(f));
}

// As `readN`, but f receives the address of the first of the n bytes.
template <class F, class A = std::decay_t<std::invoke_result_t<const F&, const platform::Word8*>>>
Get<A> readNWith(platform::Int n, F f) {
  return readN(n, [f = std::move(f)](const platform::ByteString& b) { return f(b.data()); });
}

// Makes sure n bytes are in the current chunk, gathering them into one chunk if needed; consumes
// nothing.
Get<platform::Unit> ensureN(platform::Int n);

// ---- Walker frames ----------------------------------------------------------------------------

namespace detail {

// What the driver hands a frame when the inner decoder it watches ends: for a recording frame the
// log of its region and the log as it was when the frame began (the chunks fed to the inner
// decoder are those added since) and the buffer its region's restores share; for isolate the
// bytes not yet given to the inner decoder (left) and the outer input it holds.
struct FrameEnd {
  ChunkList log;
  ChunkList mark;
  std::shared_ptr<RestoreBuffer> restores;
  platform::Int left = 0;
  platform::ByteString held;
};

// A walker's frame on the driver's stack (`runFrames`). A walker runs its inner decoder on the
// spot; only when that suspends does it push a frame (once), and the driver then runs the inner
// decoder's bounces without the walker. The frame acts when the inner decoder asks for input
// (isolate), asks for its position (isolate) or ends (every frame: `end`, whose result goes on in
// the frame's place). Recording frames cost nothing per chunk: the driver keeps one log per
// isolated region and a frame remembers where it began.
struct Frame {
  enum class Kind { Label, Record, Isolate };
  explicit Frame(Kind k) noexcept : kind(k) {}
  Frame(Kind k, platform::Int n, platform::ByteString in) : kind(k), size(n), held(std::move(in)) {}
  virtual ~Frame() = default;
  // fin is handed over, so that a failure passes through every frame without a copy.
  virtual Result end(Result&& fin, const FrameEnd& e) const = 0;
  Kind kind;
  platform::Int size = 0;     // isolate: n
  platform::ByteString held;  // isolate: the outer input when it began
};

// The input as it was before a recording began: i itself when nothing was recorded, else i and
// the chunks recorded since e.mark as one chunk. The frames of a region end innermost first, each
// giving back a little more of the same input: they share one buffer of it, grown at either end,
// so that each restore copies only what the one before it did not hold.
platform::ByteString restoreInput(const platform::ByteString& i, const FrameEnd& e);

// The bytes the restores of this thread have copied so far (for tests of their cost).
platform::Int64 restoredBytesCopied() noexcept;

// The restored input of a recording, made when asked for.
struct Restore {
  const platform::ByteString& in;
  const FrameEnd* end;  // null: nothing was recorded
  platform::ByteString operator()() const {
    if (!end) return in;
    return restoreInput(in, *end);
  }
};

template <class A, class OnEnd>
struct RecordFrame final : Frame {
  RecordFrame(platform::ByteString i, KontPtr<A> k, OnEnd e)
      : Frame(Kind::Record), in(std::move(i)), ks(std::move(k)), onEnd(std::move(e)) {}
  Result end(Result&& fin, const FrameEnd& e) const override {
    return onEnd(std::move(fin), Restore{in, &e}, *ks);
  }
  platform::ByteString in;
  KontPtr<A> ks;
  OnEnd onEnd;
};

// The drive-then-restore of `<|>`, `many`, `lookAhead` and `lookAheadE`: d is the inner decoder
// run on in with the `Done` continuation. When it has ended (now, or later through the frame),
// onEnd(final state, restore, ks) goes on, where restore() gives the input as it was before the
// inner decoder ran: in followed by every chunk fed to it.
template <class B, class OnEnd>
Result recordRun(Result d, const platform::ByteString& in, const Kont<B>& ks, OnEnd onEnd) {
  if (d.isDone() || d.isFail()) return onEnd(std::move(d), Restore{in, nullptr}, ks);
  return Result::pushFrame(
      std::make_shared<const RecordFrame<B, OnEnd>>(in, ks.share(), std::move(onEnd)),
      std::move(d));
}

template <class A, class B, class OnEnd>
Result runRecording(const Get<A>& g, const platform::ByteString& in, const Kont<B>& ks,
                    OnEnd onEnd) {
  return recordRun(runToDone(g, in), in, ks, std::move(onEnd));
}

}  // namespace detail

// ---- Choice -----------------------------------------------------------------------------------

namespace detail {

template <class A>
struct AltGet : Get<A>::Impl {
  AltGet(const Get<A>& ff, const Get<A>& gg) : f(ff), g(gg) {}
  Result run(const Owner&, platform::ByteString in, const Kont<A>& ks) const override {
    Get<A> second = g;
    return runRecording(f, in, ks,
                        [second](const Result& fin, const Restore& restore, const Kont<A>& k) {
                          if (fin.isDone()) return k(fin.done().input, unbox<A>(fin.done().value));
                          return second.run(restore(), k);
                        });
  }
  Get<A> f;
  Get<A> g;
};

// The values found so far by `many`, newest first.
template <class A>
struct ValueCell {
  A value;
  std::shared_ptr<const ValueCell> prev;
  ValueCell(A v, std::shared_ptr<const ValueCell> p) : value(std::move(v)), prev(std::move(p)) {}
  ~ValueCell() { platform::releaseIteratively(std::move(prev)); }
};

template <class A>
std::vector<A> valuesInOrder(const std::shared_ptr<const ValueCell<A>>& last) {
  std::vector<A> out;
  for (const ValueCell<A>* c = last.get(); c; c = c->prev.get()) out.push_back(c->value);
  return {std::make_move_iterator(out.rbegin()), std::make_move_iterator(out.rend())};
}

template <class A>
Result manyFrom(const Get<A>& p, platform::ByteString in, std::shared_ptr<const ValueCell<A>> acc,
                const Kont<std::vector<A>>& ks) {
  while (true) {
    Result d = runToDone(p, in);
    if (d.isDone()) {
      acc = platform::makePooled<ValueCell<A>>(unbox<A>(d.done().value), std::move(acc));
      in = d.done().input;
      continue;
    }
    return recordRun(std::move(d), in, ks,
                     [p, acc](const Result& fin, const Restore& restore,
                              const Kont<std::vector<A>>& k) -> Result {
                       if (fin.isFail()) return k(restore(), valuesInOrder(acc));
                       std::shared_ptr<const ValueCell<A>> more =
                           platform::makePooled<ValueCell<A>>(unbox<A>(fin.done().value), acc);
                       return manyFrom(p, fin.done().input, std::move(more), k);
                     });
  }
}

}  // namespace detail

// `empty`: fails with "Data.Binary.Get(Alternative).empty".
template <class A>
Get<A> emptyG() {
  return failG<A>(U"Data.Binary.Get(Alternative).empty");
}

// `<|>`: f, or, when f fails, g on exactly the input f saw. f's failure is never reported.
template <class A>
Get<A> altG(const Get<A>& f, const Get<A>& g) {
  return Get<A>::template make<detail::AltGet<A>>(f, g);
}

// Runs p as often as it succeeds; the input consumed by the failed attempt is given back.
// Never fails.
template <class A>
Get<std::vector<A>> manyG(const Get<A>& p) {
  return Get<std::vector<A>>([p](platform::ByteString in, const Kont<std::vector<A>>& ks) {
    return detail::manyFrom<A>(p, std::move(in), nullptr, ks);
  });
}

// Runs p at least once, then as often as it succeeds; fails with p's failure when the first fails.
template <class A>
Get<std::vector<A>> someG(const Get<A>& p) {
  Get<std::vector<A>> rest = manyG(p);
  return bindG(p, [rest](A x) {
    return fmapG(
        [x](std::vector<A> xs) {
          xs.insert(xs.begin(), x);
          return xs;
        },
        rest);
  });
}

// ---- Combinators ------------------------------------------------------------------------------

// Confines act to exactly n bytes: it sees end of input after n bytes and must consume all of
// them. Fails with "isolate: negative size" for a negative n.
template <class A>
Get<A> isolate(platform::Int n, const Get<A>& act);

// Runs g, then gives back the input it consumed. A failure of g is the result, with g's input.
template <class A>
Get<A> lookAhead(const Get<A>& g) {
  return Get<A>([g](platform::ByteString in, const Kont<A>& ks) -> Result {
    return detail::runRecording(
        g, in, ks, [](Result fin, const detail::Restore& restore, const Kont<A>& k) {
          if (fin.isDone()) return k(restore(), unbox<A>(fin.done().value));
          return fin;
        });
  });
}

// Runs g; on `Left` the input is given back, on `Right` g's consumption stands.
template <class L, class R>
Get<platform::Either<L, R>> lookAheadE(const Get<platform::Either<L, R>>& g) {
  using E = platform::Either<L, R>;
  return Get<E>([g](platform::ByteString in, const Kont<E>& ks) -> Result {
    return detail::runRecording(
        g, in, ks,
        [](Result fin, const detail::Restore& restore, const Kont<E>& k) -> Result {
          if (fin.isFail()) return fin;
          E e = unbox<E>(fin.done().value);
          if (e.isLeft()) return k(restore(), std::move(e));
          return k(fin.done().input, std::move(e));
        });
  });
}

// Runs g; `Nothing` gives the input back, `Just` consumes it.
template <class B>
Get<std::optional<B>> lookAheadM(const Get<std::optional<B>>& g) {
  auto toE = fmapG(
      [](std::optional<B> m) -> platform::Either<platform::Unit, B> {
        if (m) return platform::Right(std::move(*m));
        return platform::Left(platform::unit);
      },
      g);
  return fmapG(
      [](platform::Either<platform::Unit, B> e) -> std::optional<B> {
        if (e.isLeft()) return std::nullopt;
        return std::move(e.fromRight());
      },
      lookAheadE(toE));
}

// Adds a line to g's failure message: the message, a line feed, then text. Labels nest inner first.
template <class A>
Get<A> label(platform::String text, const Get<A>& g);

// The number of bytes consumed so far, counted by the driver.
Get<platform::Int64> bytesRead();
// The number of bytes left up to end of input; all of them become the current chunk.
Get<platform::Int64> remaining();
// True when no input is left; consumes nothing.
Get<bool> isEmpty();
// The next n bytes as one chunk (a view when the current chunk holds them).
Get<platform::ByteString> getByteString(platform::Int n);
inline Get<platform::ByteString> getBytes(platform::Int n) { return getByteString(n); }

namespace detail {
// The next n bytes (n > 0) as one chunk: a view of the current chunk when it holds them, else
// the chunk that gather (which gathers at least n bytes, or fails as its reader does) gives, cut
// after n bytes.
Get<platform::ByteString> takeOrGather(platform::Int n, Get<platform::ByteString> gather);
}  // namespace detail

// ---- Implementation details of the walkers ----------------------------------------------------

namespace detail {

platform::String isolateShortMessage(platform::Int consumed, platform::Int expected);

// isolate n, once act has ended with fin: left of its n bytes were not given to it, and held is
// the outer input it did not pass on.
template <class A>
Result isolateEnd(platform::Int n, Result&& fin, platform::Int left,
                  const platform::ByteString& held, const Kont<A>& ks) {
  if (fin.isDone()) {
    const auto& dn = fin.done();
    if (left == 0 && dn.input.empty()) return ks(held, unbox<A>(dn.value));
    platform::Int consumed = n - left - dn.input.length();
    return Result::Fail(platform::ByteString::concat({dn.input, held}),
                        isolateShortMessage(consumed, n));
  }
  auto f = std::move(fin).takeFail();
  return Result::Fail(platform::ByteString::concat({f.input, held}), std::move(f.message));
}

template <class A>
struct IsolateFrame final : Frame {
  IsolateFrame(platform::Int n, platform::ByteString in, KontPtr<A> k)
      : Frame(Kind::Isolate, n, std::move(in)), ks(std::move(k)) {}
  Result end(Result&& fin, const FrameEnd& e) const override {
    return isolateEnd<A>(size, std::move(fin), e.left, e.held, *ks);
  }
  KontPtr<A> ks;
};

// The message is extended in place: a failure passing n labels costs the length of their lines,
// not n copies of a message that grows with each.
template <class A>
Result labelEnd(const platform::String& text, Result&& fin, const Kont<A>& ks) {
  if (fin.isDone()) return ks(fin.done().input, unbox<A>(fin.done().value));
  auto f = std::move(fin).takeFail();
  f.message += U'\n';
  f.message += text;
  return Result::Fail(std::move(f.input), std::move(f.message));
}

template <class A>
struct LabelFrame final : Frame {
  LabelFrame(std::shared_ptr<const platform::String> t, KontPtr<A> k)
      : Frame(Kind::Label), text(std::move(t)), ks(std::move(k)) {}
  Result end(Result&& fin, const FrameEnd&) const override {
    return labelEnd<A>(*text, std::move(fin), *ks);
  }
  std::shared_ptr<const platform::String> text;
  KontPtr<A> ks;
};

}  // namespace detail

template <class A>
Get<A> isolate(platform::Int n, const Get<A>& act) {
  if (n < 0) return failG<A>(U"isolate: negative size");
  return Get<A>([n, act](platform::ByteString in, const Kont<A>& ks) -> Result {
    Result r = runToDone(act);
    if (r.isDone() || r.isFail()) return detail::isolateEnd<A>(n, std::move(r), n, in, ks);
    return Result::pushFrame(
        std::make_shared<const detail::IsolateFrame<A>>(n, std::move(in), ks.share()),
        std::move(r));
  });
}

template <class A>
Get<A> label(platform::String text, const Get<A>& g) {
  auto shared = std::make_shared<const platform::String>(std::move(text));
  return Get<A>(
      [text = std::move(shared), g](platform::ByteString in, const Kont<A>& ks) -> Result {
        Result r = runToDone(g, std::move(in));
        if (r.isDone() || r.isFail()) return detail::labelEnd<A>(*text, std::move(r), ks);
        return Result::pushFrame(std::make_shared<const detail::LabelFrame<A>>(text, ks.share()),
                                 std::move(r));
      });
}

}  // namespace data_binary_get_internal

// ---- Interface implementations ----------------------------------------------------------------

namespace data_binary_get_internal {
struct GetK {
  template <class A>
  using of = Get<A>;
};
struct DecoderK {
  template <class A>
  using of = Decoder<A>;
};
}  // namespace data_binary_get_internal

template <class A>
struct platform::KindOf<data_binary_get_internal::Get<A>> {
  using type = data_binary_get_internal::GetK;
  using value = A;
};
template <class A>
struct platform::KindOf<data_binary_get_internal::Decoder<A>> {
  using type = data_binary_get_internal::DecoderK;
  using value = A;
};

template <>
struct platform::Functor<data_binary_get_internal::GetK> {
  template <class F, class A>
  static auto fmap(F f, const data_binary_get_internal::Get<A>& m) {
    return data_binary_get_internal::fmapG(std::move(f), m);
  }
  template <class X, class A>
  static auto replace(const X& x, const data_binary_get_internal::Get<A>& m) {
    return data_binary_get_internal::replaceG(x, m);
  }
};

template <>
struct platform::Applicative<data_binary_get_internal::GetK> {
  template <class A>
  static auto pure(A&& x) {
    return data_binary_get_internal::pureG(std::forward<A>(x));
  }
  template <class FN, class A>
  static auto ap(const data_binary_get_internal::Get<FN>& mf,
                 const data_binary_get_internal::Get<A>& mx) {
    return data_binary_get_internal::apG(mf, mx);
  }
  template <class F, class A, class B>
  static auto liftA2(F f, const data_binary_get_internal::Get<A>& ma,
                     const data_binary_get_internal::Get<B>& mb) {
    return data_binary_get_internal::liftA2G(std::move(f), ma, mb);
  }
  template <class A, class B>
  static auto then(const data_binary_get_internal::Get<A>& m,
                   const data_binary_get_internal::Get<B>& n) {
    return data_binary_get_internal::thenG(m, n);
  }
  template <class A, class B>
  static auto thenLeft(const data_binary_get_internal::Get<A>& m,
                       const data_binary_get_internal::Get<B>& n) {
    return data_binary_get_internal::thenLeftG(m, n);
  }
};

template <>
struct platform::Monad<data_binary_get_internal::GetK> {
  template <class A, class F>
  static auto bind(const data_binary_get_internal::Get<A>& m, F k) {
    return data_binary_get_internal::bindG(m, std::move(k));
  }
};

template <>
struct platform::MonadFail<data_binary_get_internal::GetK> {
  template <class A>
  static auto fail(const platform::String& message) {
    return data_binary_get_internal::failG<A>(message);
  }
};

template <>
struct platform::Alternative<data_binary_get_internal::GetK> {
  template <class A>
  static auto empty() {
    return data_binary_get_internal::emptyG<A>();
  }
  template <class A>
  static auto alt(const data_binary_get_internal::Get<A>& f,
                  const data_binary_get_internal::Get<A>& g) {
    return data_binary_get_internal::altG(f, g);
  }
  template <class A>
  static auto many(const data_binary_get_internal::Get<A>& p) {
    return data_binary_get_internal::manyG(p);
  }
  template <class A>
  static auto some(const data_binary_get_internal::Get<A>& p) {
    return data_binary_get_internal::someG(p);
  }
};

template <>
struct platform::MonadPlus<data_binary_get_internal::GetK> {};

template <>
struct platform::Functor<data_binary_get_internal::DecoderK> {
  template <class F, class A>
  static auto fmap(F f, const data_binary_get_internal::Decoder<A>& d) {
    return data_binary_get_internal::fmapDecoder(std::move(f), d);
  }
  template <class X, class A>
  static auto replace(const X& x, const data_binary_get_internal::Decoder<A>& d) {
    return data_binary_get_internal::replaceDecoder(x, d);
  }
};

// "Fail: " and the message, "Partial _", "Done: " and the value's own text, "BytesRead"; never
// parenthesised.
template <class A>
struct platform::Show<data_binary_get_internal::Decoder<A>> {
  static void showsPrec(int, const data_binary_get_internal::Decoder<A>& d, platform::String& out) {
    using D = data_binary_get_internal::Decoder<A>;
    switch (d.tag()) {
      case D::Tag::Fail:
        out += U"Fail: ";
        out += d.fail().message;
        return;
      case D::Tag::Partial:
        out += U"Partial _";
        return;
      case D::Tag::Done:
        out += U"Done: ";
        out += platform::show(d.done().value);
        return;
      case D::Tag::BytesRead:
      case D::Tag::Bounce:
        out += U"BytesRead";
        return;
    }
  }
};
}  // namespace foundry
