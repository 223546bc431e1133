// Data.Binary.Put
//
// The encoder computation. A `PutM<A>` pairs a result with an output builder that describes
// bytes; `Put` (`PutM<Unit>`) is the type of every writer. Encoder values combine in sequence
// through the platform's interfaces (`platform::then`, `platform::bind`, `platform::append`,
// `platform::mconcat`, ...), and `runPut` turns the combined output into a lazy byte string
// produced chunk by chunk as it is consumed. Results are never evaluated by the encoder.
//
//   namespace dbp = foundry::data_binary_put;
//   namespace platform = foundry::platform;
//   dbp::Put p = platform::then(dbp::putWord16be(258), dbp::putCharUtf8(U'\u00E9'));
//   dbp::runPut(p).toStrict().unpack();                       // {0x01, 0x02, 0xC3, 0xA9}
//   auto [r, bytes] = dbp::runPutM(platform::fmap([](platform::Unit) { return 7; }, p));
//   r.force();                                                // 7, computed now
//
// Encoder values are immutable and may be shared between threads. Chains of any length, nested
// either way, run and are destroyed with constant stack depth.
#pragma once

#include <concepts>
#include <cstddef>
#include <ranges>
#include <type_traits>
#include <utility>
#include <variant>

#include <platform/bytes/builder.hpp>
#include <platform/bytes/builder_protocol.hpp>
#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/counted.hpp>

#include "Data/Binary/Builder.hpp"
#include "Data/Binary/FloatCast.hpp"

namespace foundry {
namespace data_binary_put {

namespace detail {
// A node that gives a result: the combinators' deferred results live in the nodes that
// compute them.
template <class A>
class ResultSource {
 public:
  virtual ~ResultSource() = default;
  [[nodiscard]] virtual const A& value() const = 0;
  [[nodiscard]] virtual bool evaluated() const = 0;
};
}  // namespace detail

// The result of an encoder value: a plain value, or a deferred one (a `platform::Lazy<A>`, or a
// node of a combinator) computed only when someone forces it, at most once. Functions that
// receive a result receive it unevaluated when they take a `PutResult<A>` or a
// `platform::Lazy<A>`; a function of the plain value gets it forced when it is applied.
template <class A>
class PutResult {
 public:
  using value_type = A;
  explicit PutResult(A value) : v_(std::in_place_index<0>, std::move(value)) {}
  explicit PutResult(platform::Lazy<A> deferred)
      : v_(std::in_place_index<1>, std::move(deferred)) {}
  // The result that `source`, kept alive by the counted node `owner`, computes.
  PutResult(platform::Ref<platform::Counted> owner, const detail::ResultSource<A>& source)
      : v_(std::in_place_index<2>, FromNode{std::move(owner), &source}) {}

  // The value; a deferred one is computed now and its failure rethrown.
  [[nodiscard]] const A& force() const {
    switch (v_.index()) {
      case 0:
        return std::get<0>(v_);
      case 1:
        return std::get<1>(v_).force();
      default:
        return std::get<2>(v_).source->value();
    }
  }
  // True for a plain value and for a deferred one already computed.
  [[nodiscard]] bool isEvaluated() const {
    switch (v_.index()) {
      case 0:
        return true;
      case 1:
        return std::get<1>(v_).isEvaluated();
      default:
        return std::get<2>(v_).source->evaluated();
    }
  }
  // The result as a `platform::Lazy`, still unevaluated.
  [[nodiscard]] platform::Lazy<A> lazy() const {
    if (v_.index() == 0) return platform::Lazy<A>::ready(std::get<0>(v_));
    if (v_.index() == 1) return std::get<1>(v_);
    return platform::Lazy<A>([r = *this] { return r.force(); });
  }
  operator platform::Lazy<A>() const { return lazy(); }

 private:
  // A result computed by a combinator's node.
  struct FromNode {
    platform::Ref<platform::Counted> owner;
    const detail::ResultSource<A>* source;
  };
  std::variant<A, platform::Lazy<A>, FromNode> v_;
};

// The value inside every encoder value: the result, never evaluated here, and the output
// builder, a finished value.
template <class A>
struct PairS {
  PairS(A r, platform::Builder o) : result(std::move(r)), output(std::move(o)) {}
  PairS(platform::Lazy<A> r, platform::Builder o) : result(std::move(r)), output(std::move(o)) {}
  PairS(PutResult<A> r, platform::Builder o) : result(std::move(r)), output(std::move(o)) {}

  PutResult<A> result;
  platform::Builder output;
};

// The encoder computation with a result of type A.
template <class A>
struct PutM {
  using value_type = A;
  PairS<A> unPut;
};

// The encoder computation with no result: the type of every writer.
using Put = PutM<platform::Unit>;

// The tag of `PutM` for the platform's interfaces.
struct PutMK {
  template <class A>
  using of = PutM<A>;
};

// ---- Runners ----------------------------------------------------------------------------------

// The output of m as a lazy byte string, produced chunk by chunk on demand: m's steps run only
// as far as the demanded chunks need. m's result is not evaluated.
[[nodiscard]] platform::LazyByteString runPut(const Put& m);

// m's result, unevaluated, and the lazy byte string of its output.
template <class A>
[[nodiscard]] std::pair<PutResult<A>, platform::LazyByteString> runPutM(const PutM<A>& m) {
  return {m.unPut.result, platform::toLazyByteString(m.unPut.output)};
}

// m's output builder.
template <class A>
[[nodiscard]] platform::Builder execPut(const PutM<A>& m) {
  return m.unPut.output;
}

// The `Put` whose output is b.
[[nodiscard]] Put tell(const platform::Builder& b);
[[nodiscard]] Put putBuilder(const platform::Builder& b);

// Ends the chunk being filled at the point it is reached: the conversion to a lazy byte string
// hands out the bytes before it as a chunk before any byte after it is written.
[[nodiscard]] Put flush();

// `<>` of `Put`: a's output, then b's (also `platform::append`).
[[nodiscard]] Put mappendPrime(const Put& a, const Put& b);

// ---- Writers ----------------------------------------------------------------------------------

namespace detail {
[[nodiscard]] inline Put put(platform::Builder b) noexcept {
  return Put{PairS<platform::Unit>(platform::Unit{}, std::move(b))};
}
}  // namespace detail

// Fixed-width numbers: 1, 2, 4 or 8 bytes in big-endian (`be`), little-endian (`le`) or host
// (`host`, little-endian here) order; signed values as their two's-complement pattern, floats
// as the bits of their IEEE 754 form. Each asks for exactly its width of free room.
[[nodiscard]] inline Put putWord8(platform::Word8 x) noexcept {
  return detail::put(data_binary_builder::singleton(x));
}
[[nodiscard]] inline Put putInt8(platform::Int8 x) noexcept {
  return detail::put(data_binary_builder::singleton(static_cast<platform::Word8>(x)));
}
[[nodiscard]] inline Put putWord16be(platform::Word16 x) noexcept {
  return detail::put(data_binary_builder::putWord16be(x));
}
[[nodiscard]] inline Put putWord16le(platform::Word16 x) noexcept {
  return detail::put(data_binary_builder::putWord16le(x));
}
[[nodiscard]] inline Put putWord16host(platform::Word16 x) noexcept {
  return detail::put(data_binary_builder::putWord16host(x));
}
[[nodiscard]] inline Put putWord32be(platform::Word32 x) noexcept {
  return detail::put(data_binary_builder::putWord32be(x));
}
[[nodiscard]] inline Put putWord32le(platform::Word32 x) noexcept {
  return detail::put(data_binary_builder::putWord32le(x));
}
[[nodiscard]] inline Put putWord32host(platform::Word32 x) noexcept {
  return detail::put(data_binary_builder::putWord32host(x));
}
[[nodiscard]] inline Put putWord64be(platform::Word64 x) noexcept {
  return detail::put(data_binary_builder::putWord64be(x));
}
[[nodiscard]] inline Put putWord64le(platform::Word64 x) noexcept {
  return detail::put(data_binary_builder::putWord64le(x));
}
[[nodiscard]] inline Put putWord64host(platform::Word64 x) noexcept {
  return detail::put(data_binary_builder::putWord64host(x));
}
[[nodiscard]] inline Put putInt16be(platform::Int16 x) noexcept {
  return detail::put(data_binary_builder::putInt16be(x));
}
[[nodiscard]] inline Put putInt16le(platform::Int16 x) noexcept {
  return detail::put(data_binary_builder::putInt16le(x));
}
[[nodiscard]] inline Put putInt16host(platform::Int16 x) noexcept {
  return detail::put(data_binary_builder::putInt16host(x));
}
[[nodiscard]] inline Put putInt32be(platform::Int32 x) noexcept {
  return detail::put(data_binary_builder::putInt32be(x));
}
[[nodiscard]] inline Put putInt32le(platform::Int32 x) noexcept {
  return detail::put(data_binary_builder::putInt32le(x));
}
[[nodiscard]] inline Put putInt32host(platform::Int32 x) noexcept {
  return detail::put(data_binary_builder::putInt32host(x));
}
[[nodiscard]] inline Put putInt64be(platform::Int64 x) noexcept {
  return detail::put(data_binary_builder::putInt64be(x));
}
[[nodiscard]] inline Put putInt64le(platform::Int64 x) noexcept {
  return detail::put(data_binary_builder::putInt64le(x));
}
[[nodiscard]] inline Put putInt64host(platform::Int64 x) noexcept {
  return detail::put(data_binary_builder::putInt64host(x));
}
[[nodiscard]] inline Put putWordhost(platform::Word x) noexcept {
  return detail::put(data_binary_builder::putWordhost(x));
}
[[nodiscard]] inline Put putInthost(platform::Int x) noexcept {
  return detail::put(data_binary_builder::putInthost(x));
}
[[nodiscard]] inline Put putFloatbe(platform::Float x) noexcept {
  return detail::put(data_binary_builder::putWord32be(data_binary_floatcast::floatToWord(x)));
}
[[nodiscard]] inline Put putFloatle(platform::Float x) noexcept {
  return detail::put(data_binary_builder::putWord32le(data_binary_floatcast::floatToWord(x)));
}
[[nodiscard]] inline Put putFloathost(platform::Float x) noexcept {
  return detail::put(platform::primBounded(data_binary_builder::detail::word32Host,
                                           data_binary_floatcast::floatToWord(x)));
}
[[nodiscard]] inline Put putDoublebe(platform::Double x) noexcept {
  return detail::put(data_binary_builder::putWord64be(data_binary_floatcast::doubleToWord(x)));
}
[[nodiscard]] inline Put putDoublele(platform::Double x) noexcept {
  return detail::put(data_binary_builder::putWord64le(data_binary_floatcast::doubleToWord(x)));
}
[[nodiscard]] inline Put putDoublehost(platform::Double x) noexcept {
  return detail::put(platform::primBounded(data_binary_builder::detail::word64Host,
                                           data_binary_floatcast::doubleToWord(x)));
}

// The bytes of bs: copied into the output buffers when it has at most 8160 bytes (across
// buffers if it does not fit), else inserted as a chunk of its own without copying, so that
// the bytes before it end their chunk there.
[[nodiscard]] Put putByteString(const platform::ByteString& bs);
// The bytes of every chunk of lbs in order, each chunk copied or inserted as `putByteString`
// decides; the chunks are produced only when the output reaches them.
[[nodiscard]] Put putLazyByteString(const platform::LazyByteString& lbs);
// The bytes of s, always copied.
[[nodiscard]] Put putShortByteString(const platform::ShortByteString& s);

// The UTF-8 encoding of c, 1 to 4 bytes; 4 free bytes are asked for first, whatever its length.
// Surrogates are written in the three-byte form.
[[nodiscard]] inline Put putCharUtf8(platform::Char c) noexcept {
  return detail::put(data_binary_builder::putCharUtf8(c));
}
// The UTF-8 encodings of the characters of s in order, a room test of 4 bytes before each. Any
// input range of characters will do; it is walked when the output runs, and a failure while
// walking it comes after the bytes of the characters before.
[[nodiscard]] Put putStringUtf8(const platform::String& s);
template <std::ranges::input_range R>
  requires std::convertible_to<std::ranges::range_reference_t<R>, platform::Char> &&
           (!std::is_array_v<std::remove_cvref_t<R>>)
[[nodiscard]] Put putStringUtf8(R&& chars) {
  return detail::put(data_binary_builder::putStringUtf8(std::forward<R>(chars)));
}

// ===============================================================================================
// Implementation of the combinators

namespace detail {

template <class T>
struct IsPutM : std::false_type {};
template <class A>
struct IsPutM<PutM<A>> : std::true_type {};

// f applied to a result: unevaluated when f takes the result as such, forced otherwise.
template <class F, class A>
decltype(auto) applyResult(const F& f, const PutResult<A>& r) {
  if constexpr (std::is_invocable_v<const F&, const A&>) {
    return f(r.force());
  } else {
    return f(r);
  }
}

template <class F, class A, class B>
decltype(auto) applyResult2(const F& f, const PutResult<A>& a, const PutResult<B>& b) {
  if constexpr (std::is_invocable_v<const F&, const A&, const B&>) {
    return f(a.force(), b.force());
  } else {
    return f(a, b);
  }
}

// A result computed by body when first forced. The node holds it, so that a long chain of
// them (a result mapped over and over) is destroyed without nesting.
template <class B, class F>
class Deferred : public platform::Counted, public ResultSource<B> {
 public:
  explicit Deferred(F body) : body_(std::move(body)), memo_([this] { return B(body_()); }) {}
  const B& value() const override { return memo_.force(); }
  bool evaluated() const override { return memo_.isEvaluated(); }

 private:
  F body_;
  platform::Lazy<B> memo_;
};

template <class F>
auto deferResult(F body) {
  using B = std::decay_t<std::invoke_result_t<const F&>>;
  platform::Ref<Deferred<B, F>> node = platform::makeCounted<Deferred<B, F>>(std::move(body));
  const ResultSource<B>& source = *node;
  return PutResult<B>(std::move(node), source);
}

// The output and result of m >>= f. When the output reaches the end of m's output, or when the
// result is demanded, whichever comes first, f is applied to m's result, once; the output then
// goes on with the output f gave.
template <class A, class F>
class BindNode : public platform::BuilderNode,
                 public ResultSource<typename std::decay_t<decltype(applyResult(
                     std::declval<const F&>(), std::declval<const PutResult<A>&>()))>::value_type> {
 public:
  using MB = std::decay_t<decltype(applyResult(std::declval<const F&>(),
                                               std::declval<const PutResult<A>&>()))>;
  static_assert(IsPutM<MB>::value, "the function given to bind must return an encoder value");
  using B = typename MB::value_type;

  BindNode(const PutM<A>& m, F f)
      : first_(m.unPut.output),
        arg_(m.unPut.result),
        f_(std::move(f)),
        applied_([this] { return MB(applyResult(f_, arg_)); }),
        second_(*this) {}

  platform::BuildOutcome enter(platform::BuildDriver& d, platform::BufferRange&) const override {
    d.pushNode(second_);
    return platform::BuildOutcome::child(first_);
  }
  const B& value() const override { return applied_.force().unPut.result.force(); }
  bool evaluated() const override {
    return applied_.isEvaluated() && applied_.force().unPut.result.isEvaluated();
  }

 private:
  // The second half of the output: f's output, reached after m's. It lives inside the bind's
  // node, which keeps it alive; no handle ever owns it.
  class Second final : public platform::BuilderNode {
   public:
    explicit Second(const BindNode& owner) : owner_(owner) {}
    platform::BuildOutcome enter(platform::BuildDriver&, platform::BufferRange&) const override {
      return platform::BuildOutcome::child(owner_.applied_.force().unPut.output);
    }
    void destroy() const noexcept override {
      FOUNDRY_UNREACHABLE("a bind's second half is owned by its bind");
    }

   private:
    const BindNode& owner_;
  };

  platform::Builder first_;
  PutResult<A> arg_;
  F f_;
  platform::Lazy<MB> applied_;
  Second second_;
};

template <class A, class F>
auto bind(const PutM<A>& m, F f) {
  using Node = BindNode<A, std::decay_t<F>>;
  using B = typename Node::B;
  platform::Ref<Node> n = platform::makeCounted<Node>(m, std::move(f));
  platform::Builder out = platform::Builder::fromNode(n);
  const ResultSource<B>& source = *n;
  PutResult<B> r(std::move(n), source);
  return PutM<B>{PairS<B>(std::move(r), std::move(out))};
}

template <class F, class A>
auto fmap(F f, const PutM<A>& m) {
  auto r = deferResult([f = std::move(f), x = m.unPut.result] { return applyResult(f, x); });
  using B = typename decltype(r)::value_type;
  return PutM<B>{PairS<B>(std::move(r), m.unPut.output)};
}

template <class A>
  requires(!platform::IsLazy<std::decay_t<A>>::value)
auto pure(A&& a) {
  using V = std::decay_t<A>;
  return PutM<V>{PairS<V>(V(std::forward<A>(a)), platform::Builder())};
}

template <class FN, class A>
auto ap(const PutM<FN>& mf, const PutM<A>& mx) {
  auto r = deferResult(
      [fr = mf.unPut.result, xr = mx.unPut.result] { return applyResult(fr.force(), xr); });
  using B = typename decltype(r)::value_type;
  return PutM<B>{
      PairS<B>(std::move(r), platform::appendBuilders(mf.unPut.output, mx.unPut.output))};
}

template <class F, class A, class B>
auto liftA2(F f, const PutM<A>& ma, const PutM<B>& mb) {
  auto r = deferResult([f = std::move(f), ar = ma.unPut.result, br = mb.unPut.result] {
    return applyResult2(f, ar, br);
  });
  using C = typename decltype(r)::value_type;
  return PutM<C>{
      PairS<C>(std::move(r), platform::appendBuilders(ma.unPut.output, mb.unPut.output))};
}

}  // namespace detail

}  // namespace data_binary_put

namespace platform {

template <class A>
struct KindOf<data_binary_put::PutM<A>> {
  using type = data_binary_put::PutMK;
  using value = A;
};

template <>
struct Functor<data_binary_put::PutMK> {
  // f applied to m's result, when the result is demanded; m's output unchanged.
  template <class F, class A>
  static auto fmap(F f, const data_binary_put::PutM<A>& m) {
    return data_binary_put::detail::fmap(std::move(f), m);
  }
  // The result a; m's output.
  template <class X, class A>
  static data_binary_put::PutM<X> replace(const X& a, const data_binary_put::PutM<A>& m) {
    return {data_binary_put::PairS<X>(a, m.unPut.output)};
  }
};

template <>
struct Applicative<data_binary_put::PutMK> {
  // The result a and no output; a deferred a stays deferred.
  template <class A>
    requires(!IsLazy<std::decay_t<A>>::value)
  static auto pure(A&& a) {
    return data_binary_put::detail::pure(std::forward<A>(a));
  }
  template <class A>
  static data_binary_put::PutM<A> pure(Lazy<A> a) {
    return {data_binary_put::PairS<A>(std::move(a), platform::Builder())};
  }
  // mf's function applied to mx's result, when demanded; mf's output, then mx's.
  template <class FN, class A>
  static auto ap(const data_binary_put::PutM<FN>& mf, const data_binary_put::PutM<A>& mx) {
    return data_binary_put::detail::ap(mf, mx);
  }
  // f applied to both results, when demanded; ma's output, then mb's.
  template <class F, class A, class B>
  static auto liftA2(F f, const data_binary_put::PutM<A>& ma, const data_binary_put::PutM<B>& mb) {
    return data_binary_put::detail::liftA2(std::move(f), ma, mb);
  }
  // mb's result; ma's output, then mb's.
  template <class A, class B>
  static data_binary_put::PutM<B> then(const data_binary_put::PutM<A>& ma,
                                       const data_binary_put::PutM<B>& mb) {
    return {data_binary_put::PairS<B>(mb.unPut.result,
                                      appendBuilders(ma.unPut.output, mb.unPut.output))};
  }
  // ma's result; ma's output, then mb's.
  template <class A, class B>
  static data_binary_put::PutM<A> thenLeft(const data_binary_put::PutM<A>& ma,
                                           const data_binary_put::PutM<B>& mb) {
    return {data_binary_put::PairS<A>(ma.unPut.result,
                                      appendBuilders(ma.unPut.output, mb.unPut.output))};
  }
};

template <>
struct Monad<data_binary_put::PutMK> {
  // m's output, then the output of f applied to m's result; the result is that of f's value.
  // f is applied at most once, when the output or the result first needs it.
  template <class A, class F>
  static auto bind(const data_binary_put::PutM<A>& m, F&& f) {
    return data_binary_put::detail::bind(m, std::forward<F>(f));
  }
  template <class A, class B>
  static data_binary_put::PutM<B> then(const data_binary_put::PutM<A>& ma,
                                       const data_binary_put::PutM<B>& mb) {
    return Applicative<data_binary_put::PutMK>::then(ma, mb);
  }
};

template <>
struct Semigroup<data_binary_put::Put> {
  // a's output, then b's.
  static data_binary_put::Put append(const data_binary_put::Put& a, const data_binary_put::Put& b) {
    return data_binary_put::mappendPrime(a, b);
  }
};

template <>
struct Monoid<data_binary_put::Put> {
  static data_binary_put::Put mempty() { return data_binary_put::detail::put(platform::Builder()); }
  // The outputs of the elements in order. The range is kept and walked when the output runs,
  // each element produced when the walk reaches it.
  template <class R>
  static data_binary_put::Put mconcat(const R& xs) {
    return data_binary_put::detail::put(concatBuilders(
        xs,
        [](const data_binary_put::Put& p) -> const platform::Builder& { return p.unPut.output; }));
  }
};

}  // namespace platform
}  // namespace foundry
