// Data.Binary.Get
//
// The decoder for its users: `runGetIncremental` starts a `Get` as a public `Decoder` whose
// results carry the byte offset where decoding ended; `pushChunk`, `pushChunks` and
// `pushEndOfInput` feed it; `runGet`, `runGetOrFail` and `runGetState` run it over a whole lazy
// byte string. Here too are the fixed-width number readers and the byte-string readers.
//
//   namespace g = foundry::data_binary_get;
//   namespace platform = foundry::platform;
//   auto pair = g::bindG(g::getWord16be(), [](platform::Word16 a) {
//     return g::fmapG([a](platform::Word8 b) { return a + b; }, g::getWord8());
//   });
//   g::runGet(pair, platform::LazyByteString::fromString("\x01\x02\x03"));   // 0x0102 + 3 = 261
//   auto d = g::pushChunk(g::runGetIncremental(g::getWord32le()), platform::ByteString::pack({1, 0}));
//   d.isPartial();                                                               // true
//
// Declarations (bodies of the templates further down):
//   Get<A>, GetK                        the decoder computation and its tag (Get/Internal.hpp)
//   pureG fmapG replaceG apG liftA2G thenG thenLeftG bindG
//                                       sequencing (also through platform::pure, fmap, bind ...)
//   failG emptyG altG manyG someG       failure and choice
//   label isolate lookAhead lookAheadM lookAheadE
//                                       walkers: a message prefix, a bounded region, look-ahead
//   bytesRead remaining isEmpty         position and input queries
//   getBytes getByteString getLazyByteString getLazyByteStringNul getRemainingLazyByteString skip
//                                       byte readers
//   getWord8 getInt8 getWord16be ... getInt64host getWordhost getInthost
//   getFloatbe ... getDoublehost        fixed-width readers (process-wide decoders)
//   Decoder<A>                          the public state: Fail, Partial or Done, with offsets
//   runGetIncremental trackOffsets      start a decoder; count offsets of an internal one
//   pushChunk pushChunks pushEndOfInput feed a decoder
//   runGet runGetOrFail runGetState     run over a whole lazy byte string
//   consumeBytes consumeUntilNul consumeAll
//                                       the chunk consumers of the byte readers
#pragma once

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/exception.hpp>
#include <platform/memory/shared_function.hpp>

#include "Data/Binary/Get/Internal.hpp"

namespace foundry::data_binary_get {

using data_binary_get_internal::Get;
using data_binary_get_internal::GetK;
using data_binary_get_internal::Kont;
using data_binary_get_internal::Result;

// The decoder computation and its combinators, offered here under the same names.
using data_binary_get_internal::altG;
using data_binary_get_internal::apG;
using data_binary_get_internal::bindG;
using data_binary_get_internal::bytesRead;
using data_binary_get_internal::emptyG;
using data_binary_get_internal::failG;
using data_binary_get_internal::fmapG;
using data_binary_get_internal::getBytes;
using data_binary_get_internal::getByteString;
using data_binary_get_internal::isEmpty;
using data_binary_get_internal::isolate;
using data_binary_get_internal::label;
using data_binary_get_internal::liftA2G;
using data_binary_get_internal::lookAhead;
using data_binary_get_internal::lookAheadE;
using data_binary_get_internal::lookAheadM;
using data_binary_get_internal::manyG;
using data_binary_get_internal::pureG;
using data_binary_get_internal::remaining;
using data_binary_get_internal::replaceG;
using data_binary_get_internal::someG;
using data_binary_get_internal::thenG;
using data_binary_get_internal::thenLeftG;

// ---- The public decoder -----------------------------------------------------------------------

// A decoder's state for its users: `Fail` (unconsumed input, offset, message), `Partial`
// (continuation: the next chunk, or `std::nullopt` for end of input) or `Done` (unconsumed input,
// offset, value). The offset counts the bytes consumed since decoding began.
template <class A>
class Decoder {
 public:
  using value_type = A;
  enum class Tag { Fail, Partial, Done };
  struct FailV {
    platform::ByteString input;
    platform::Int64 offset;
    platform::String message;
  };
  struct PartialV {
    platform::SharedFunction<Decoder(std::optional<platform::ByteString>)> k;
  };
  struct DoneV {
    platform::ByteString input;
    platform::Int64 offset;
    A value;
  };

  static Decoder Fail(platform::ByteString input, platform::Int64 offset,
                      platform::String message) {
    return Decoder(FailV{std::move(input), offset, std::move(message)});
  }
  static Decoder Partial(platform::SharedFunction<Decoder(std::optional<platform::ByteString>)> k) {
    return Decoder(PartialV{std::move(k)});
  }
  static Decoder Done(platform::ByteString input, platform::Int64 offset, A value) {
    return Decoder(DoneV{std::move(input), offset, std::move(value)});
  }

  [[nodiscard]] Tag tag() const noexcept { return static_cast<Tag>(v_.index()); }
  [[nodiscard]] bool isFail() const noexcept { return tag() == Tag::Fail; }
  [[nodiscard]] bool isPartial() const noexcept { return tag() == Tag::Partial; }
  [[nodiscard]] bool isDone() const noexcept { return tag() == Tag::Done; }
  [[nodiscard]] const FailV& fail() const { return std::get<FailV>(v_); }
  [[nodiscard]] const PartialV& partial() const { return std::get<PartialV>(v_); }
  [[nodiscard]] const DoneV& done() const { return std::get<DoneV>(v_); }
  // The fields of a `Done`, moved out (the value is handed over without a copy).
  [[nodiscard]] DoneV takeDone() && { return std::move(std::get<DoneV>(v_)); }

 private:
  template <class V>
  explicit Decoder(V v) : v_(std::move(v)) {}
  std::variant<FailV, PartialV, DoneV> v_;
};

namespace detail {

// The public decoder of the internal decoder r (an internal `Decoder<A>`, or a `Result` whose
// value is unboxed to A), counting the bytes fed from `fed` and answering every position request;
// the end-of-input answer of each `Partial` is computed once. `Latched`: once end of input has
// been given (`closed`), every later request for input is answered with it at once, so that each
// chunk fed costs one wrapper.
template <class A, bool Latched, class D>
Decoder<A> offsetsFrom(D r, platform::Int64 fed, bool closed) {
  while (true) {
    r = data_binary_get_internal::detail::resolve(std::move(r));
    switch (r.tag()) {
      case D::Tag::Done: {
        // r is this walk's own state: its value is moved on, never copied.
        auto dn = std::move(r).takeDone();
        platform::Int64 at = fed - dn.input.length();
        if constexpr (std::is_same_v<D, data_binary_get_internal::Result>) {
          return Decoder<A>::Done(std::move(dn.input), at,
                                  data_binary_get_internal::unboxMove<A>(std::move(dn.value)));
        } else {
          return Decoder<A>::Done(std::move(dn.input), at, std::move(dn.value));
        }
      }
      case D::Tag::Fail:
        return Decoder<A>::Fail(r.fail().input, fed - r.fail().input.length(), r.fail().message);
      case D::Tag::BytesRead: {
        platform::Int64 consumed = fed - r.bytesRead().count;
        D next = r.bytesRead().k(consumed);
        r = std::move(next);
        continue;
      }
      case D::Tag::Partial: {
        auto k = r.partial().k;
        if (Latched && closed) {
          D next = k(std::nullopt);
          r = std::move(next);
          continue;
        }
        platform::Lazy<Decoder<A>> atEnd(
            [k, fed] { return offsetsFrom<A, Latched, D>(k(std::nullopt), fed, true); });
        return Decoder<A>::Partial(
            [k, fed, atEnd](std::optional<platform::ByteString> c) -> Decoder<A> {
              if (!c) return atEnd.force();
              platform::Int64 more = fed + c->length();
              return offsetsFrom<A, Latched, D>(k(std::move(c)), more, false);
            });
      }
      case D::Tag::Bounce:
        break;  // resolved above
    }
  }
}

// The public decoder of a run started with `runToDone`, its value left boxed: latched, offsets
// counted from 0. One driver for every type, compiled in the library (Get.cpp).
Decoder<data_binary_get_internal::Box> boxedDecoder(data_binary_get_internal::Result r);

}  // namespace detail

// Turns an internal decoder into a public one, counting the bytes fed (starting at `fed`) and
// answering every position request. The end-of-input answer of each `Partial` is computed once.
template <class A>
Decoder<A> trackOffsets(data_binary_get_internal::Decoder<A> r, platform::Int64 fed) {
  return detail::offsetsFrom<A, false>(std::move(r), fed, false);
}

// Starts g: on the empty chunk, latched, offsets counted from 0. The same decoder as
// `trackOffsets(data_binary_get_internal::runGetIncremental(g), 0)`.
template <class A>
Decoder<A> runGetIncremental(const Get<A>& g) {
  return detail::offsetsFrom<A, true>(data_binary_get_internal::runToDone(g), 0, false);
}

// Feeds one chunk (also an empty one) to a `Partial`; a finished decoder keeps it as input.
template <class A>
Decoder<A> pushChunk(const Decoder<A>& d, const platform::ByteString& c) {
  switch (d.tag()) {
    case Decoder<A>::Tag::Partial:
      return d.partial().k(c);
    case Decoder<A>::Tag::Done:
      return Decoder<A>::Done(d.done().input + c, d.done().offset, d.done().value);
    case Decoder<A>::Tag::Fail:
      break;
  }
  return Decoder<A>::Fail(d.fail().input + c, d.fail().offset, d.fail().message);
}

// Feeds the chunks of s in order while the decoder waits; chunks left over when it finishes
// become one chunk after its input. End of input is not signalled.
template <class A>
Decoder<A> pushChunks(Decoder<A> d, const platform::LazyByteString& s) {
  platform::LazyByteString rest = s;
  while (true) {
    auto step = rest.uncons();
    if (!step) return d;
    if (d.isPartial()) {
      Decoder<A> next = d.partial().k(step->first);
      d = std::move(next);
      rest = step->second;
      continue;
    }
    std::vector<platform::ByteString> parts{d.isDone() ? d.done().input : d.fail().input};
    for (const platform::ByteString& c : rest.chunks()) parts.push_back(c);
    platform::ByteString joined = platform::ByteString::concat(parts);
    if (d.isDone()) return Decoder<A>::Done(std::move(joined), d.done().offset, d.done().value);
    return Decoder<A>::Fail(std::move(joined), d.fail().offset, d.fail().message);
  }
}

// Signals end of input to a `Partial`; a finished decoder is returned unchanged.
template <class A>
Decoder<A> pushEndOfInput(const Decoder<A>& d) {
  if (d.isPartial()) return d.partial().k(std::nullopt);
  return d;
}

// The first chunk of a lazy byte string, or nothing when it is empty.
std::optional<platform::ByteString> takeHeadChunk(const platform::LazyByteString& s);

namespace detail {

// Runs g over s chunk by chunk; gives the final decoder and the part of s not yet fed.
template <class A>
std::pair<Decoder<A>, platform::LazyByteString> feedAll(const Get<A>& g,
                                                        platform::LazyByteString s) {
  Decoder<A> d = data_binary_get::runGetIncremental(g);
  while (d.isPartial()) {
    auto step = s.uncons();
    Decoder<A> next = step ? d.partial().k(step->first) : d.partial().k(std::nullopt);
    d = std::move(next);
    if (step) s = step->second;
  }
  return {std::move(d), std::move(s)};
}

// The unconsumed input of a result: its chunk, when not empty, before what was not fed.
platform::LazyByteString unconsumed(const platform::ByteString& input,
                                    const platform::LazyByteString& rest);

[[noreturn]] void runGetFailed(platform::Int64 offset, const platform::String& message);
[[noreturn]] void runGetStateFailed(platform::Int64 offset, const platform::String& message);

}  // namespace detail

// The value that g decodes from s. Raises a program error "Data.Binary.Get.runGet at position "
// offset ": " message when decoding fails.
template <class A>
A runGet(const Get<A>& g, const platform::LazyByteString& s) {
  auto [d, rest] = detail::feedAll(g, s);
  if (d.isFail()) detail::runGetFailed(d.fail().offset, d.fail().message);
  return std::move(d).takeDone().value;
}

// `Right` (unconsumed input, offset, value) or `Left` (unconsumed input, offset, message).
template <class A>
platform::Either<std::tuple<platform::LazyByteString, platform::Int64, platform::String>,
                 std::tuple<platform::LazyByteString, platform::Int64, A>>
runGetOrFail(const Get<A>& g, const platform::LazyByteString& s) {
  auto [d, rest] = detail::feedAll(g, s);
  if (d.isFail()) {
    return platform::Left(
        std::tuple{detail::unconsumed(d.fail().input, rest), d.fail().offset, d.fail().message});
  }
  auto dn = std::move(d).takeDone();
  return platform::Right(
      std::tuple{detail::unconsumed(dn.input, rest), dn.offset, std::move(dn.value)});
}

// (value, unconsumed input, offset plus start). Raises "Data.Binary.Get.runGetState at position "
// offset ": " message on failure, the position counted from the start of s.
template <class A>
std::tuple<A, platform::LazyByteString, platform::Int64> runGetState(
    const Get<A>& g, const platform::LazyByteString& s, platform::Int64 start) {
  auto [d, rest] = detail::feedAll(g, s);
  if (d.isFail()) detail::runGetStateFailed(d.fail().offset, d.fail().message);
  auto dn = std::move(d).takeDone();
  return {std::move(dn.value), detail::unconsumed(dn.input, rest), dn.offset + start};
}

// The call sites of the runners' program errors.
inline constexpr platform::SrcLoc kRunGetCallSite{
    "wirecodec", "Data.Binary.Get", "Data/Binary/Get", 345, 5, 345, 10};
inline constexpr platform::SrcLoc kRunGetStateCallSite{
    "wirecodec", "Data.Binary.Get", "Data/Binary/Get", 306, 5, 306, 10};

// ---- Fixed-width readers ----------------------------------------------------------------------

// Each consumes exactly its width and gives the number; `be` big-endian, `le` little-endian, `host`
// the machine's order. Running out of input fails with "not enough bytes".
const Get<platform::Word8>& getWord8();
const Get<platform::Int8>& getInt8();
const Get<platform::Word16>& getWord16be();
const Get<platform::Word16>& getWord16le();
const Get<platform::Word16>& getWord16host();
const Get<platform::Word32>& getWord32be();
const Get<platform::Word32>& getWord32le();
const Get<platform::Word32>& getWord32host();
const Get<platform::Word64>& getWord64be();
const Get<platform::Word64>& getWord64le();
const Get<platform::Word64>& getWord64host();
const Get<platform::Int16>& getInt16be();
const Get<platform::Int16>& getInt16le();
const Get<platform::Int16>& getInt16host();
const Get<platform::Int32>& getInt32be();
const Get<platform::Int32>& getInt32le();
const Get<platform::Int32>& getInt32host();
const Get<platform::Int64>& getInt64be();
const Get<platform::Int64>& getInt64le();
const Get<platform::Int64>& getInt64host();
const Get<platform::Word>& getWordhost();
const Get<platform::Int>& getInthost();
const Get<platform::Float>& getFloatbe();
const Get<platform::Float>& getFloatle();
const Get<platform::Float>& getFloathost();
const Get<platform::Double>& getDoublebe();
const Get<platform::Double>& getDoublele();
const Get<platform::Double>& getDoublehost();

// ---- Byte-string readers ----------------------------------------------------------------------

// The request of `getLazyByteString` and `skip`: `Right` (the split of c at wanted) when c holds
// the bytes still wanted, else `Left` (wanted minus length(c)).
platform::Either<platform::Int64, std::pair<platform::ByteString, platform::ByteString>>
consumeBytes(platform::Int64 wanted, const platform::ByteString& c);
// `Right` (bytes before the first zero byte, bytes after it) or `Left` when c has no zero byte.
platform::Either<platform::Unit, std::pair<platform::ByteString, platform::ByteString>>
consumeUntilNul(platform::Unit, const platform::ByteString& c);
// Never completes: every chunk is collected.
platform::Either<platform::Unit, std::pair<platform::ByteString, platform::ByteString>> consumeAll(
    platform::Unit, const platform::ByteString& c);

// The next n bytes as a lazy byte string of the input's chunks; nothing for n <= 0.
Get<platform::LazyByteString> getLazyByteString(platform::Int64 n);
// The bytes before the next zero byte; the zero byte is dropped.
Get<platform::LazyByteString> getLazyByteStringNul();
// All bytes up to end of input. Never fails.
Get<platform::LazyByteString> getRemainingLazyByteString();
// Drops n bytes (nothing for n <= 0).
Get<platform::Unit> skip(platform::Int n);

}  // namespace foundry::data_binary_get
