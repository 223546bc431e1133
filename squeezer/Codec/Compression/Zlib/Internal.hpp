// Codec.Compression.Zlib.Internal
//
// Compression and decompression one step at a time, and whole over lazy byte strings. The
// parameter records (`CompressParams`, `DecompressParams`) with their defaults; the stream states
// `CompressStream<K>` and `DecompressStream<K>`, which ask for input, hand out a chunk of output or
// end, their steps being computations of the tag K; the decompression errors (`DecompressError`,
// also an exception); the incremental machines in a lazy state thread (`compressST`,
// `decompressST`: each step a memoised thunk) and in I/O (`compressIO`, `decompressIO`); the
// drivers over lazy input (`foldCompressStreamWithInput`, `foldDecompressStreamWithInput`,
// `toLimitedChunks`); and the whole-stream `compress` and `decompress`.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::codec_compression_zlib_internal;
//   auto input = platform::LazyByteString::fromString("hello");
//   auto z = compress(Format::GZip, defaultCompressParams, input);
//   decompress(Format::GZip, defaultDecompressParams, z).toStrict();   // "hello"
//   auto s = decompressIO(Format::Zlib, defaultDecompressParams);    // DecompressInputRequired
//   auto s2 = s.decompressSupplyInput()(z.toStrict())();             // a step: wrong header
//   s2.decompressStreamError();   // DataFormatError "incorrect header check"
//
// Results are produced on demand: `compress` and `decompress` read input only as far as the
// consumed output needs, and neither the result nor the machine holds input already consumed or
// chunks already handed out. Output chunks are views into the output buffers; zlib writes only
// past what has been handed out.
//
// Failures: bad parameters abort with `platform::ErrorCall` when a stream starts; failures
// inside a native step raise `IOException` ("Codec.Compression.Zlib: " and the message); problems
// of the compressed data are `DecompressStreamError` values, raised as `DecompressError` by
// `decompress` where they occur in the result.
//
// Thread-safety: all values are immutable and may be shared. A stream state's steps advance one
// native stream: each state is to be advanced once (advancing one twice advances the stream
// twice). The lazy forms' steps run at most once, even when threads race for them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include <platform/bytes/bytestring.hpp>
#include <platform/control/io.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/shared_function.hpp>

#include "Codec/Compression/Zlib/Stream.hpp"

namespace foundry {
namespace codec_compression_zlib_internal {

using codec_compression_zlib_stream::CompressionLevel;
using codec_compression_zlib_stream::CompressionStrategy;
using codec_compression_zlib_stream::Format;
using codec_compression_zlib_stream::MemoryLevel;
using codec_compression_zlib_stream::Method;
using codec_compression_zlib_stream::WindowBits;

// ---- Parameters -------------------------------------------------------------------------------

struct CompressParams {
  CompressionLevel compressLevel;
  Method compressMethod;
  WindowBits compressWindowBits;
  MemoryLevel compressMemoryLevel;
  CompressionStrategy compressStrategy;
  platform::Int compressBufferSize;  // the first output buffer's size
  platform::Maybe<platform::ByteString>
      compressDictionary;  // used by the Zlib and Raw formats only
  friend auto operator<=>(const CompressParams&, const CompressParams&) = default;
  friend bool operator==(const CompressParams&, const CompressParams&) = default;
};
FOUNDRY_GENERIC(CompressParams, compressLevel, compressMethod, compressWindowBits,
                 compressMemoryLevel, compressStrategy, compressBufferSize, compressDictionary);

struct DecompressParams {
  WindowBits decompressWindowBits;
  platform::Int decompressBufferSize;                          // the first output buffer's size
  platform::Maybe<platform::ByteString> decompressDictionary;  // offered when the data asks for one
  bool decompressAllMembers;                                   // go on with a following gzip member
  friend auto operator<=>(const DecompressParams&, const DecompressParams&) = default;
  friend bool operator==(const DecompressParams&, const DecompressParams&) = default;
};
FOUNDRY_GENERIC(DecompressParams, decompressWindowBits, decompressBufferSize, decompressDictionary,
                 decompressAllMembers);

// Level 6, Deflated, window bits 15, memory level 8, DefaultStrategy, 16368 bytes, no dictionary.
inline constexpr CompressParams defaultCompressParams{
    codec_compression_zlib_stream::defaultCompression,
    Method::Deflated,
    codec_compression_zlib_stream::defaultWindowBits,
    codec_compression_zlib_stream::defaultMemoryLevel,
    CompressionStrategy::DefaultStrategy,
    16368,
    std::nullopt};
// Window bits 15, 32752 bytes, no dictionary, all members.
inline constexpr DecompressParams defaultDecompressParams{
    codec_compression_zlib_stream::defaultWindowBits, 32752, std::nullopt, true};

// ---- Decompression errors ---------------------------------------------------------------------

// What is wrong with compressed data: it ended too early, it needs a dictionary, the given
// dictionary is not its own, or it is malformed (with zlib's description). A value and an
// exception; its display is its text ("Codec.Compression.Zlib: premature end of compressed data
// stream", ...). Ordered by constructor, then by message.
class DecompressError : public platform::Exception {
 public:
  enum class Tag { TruncatedInput, DictionaryRequired, DictionaryMismatch, DataFormatError };
  static DecompressError TruncatedInput() { return DecompressError(Tag::TruncatedInput, {}); }
  static DecompressError DictionaryRequired() {
    return DecompressError(Tag::DictionaryRequired, {});
  }
  static DecompressError DictionaryMismatch() {
    return DecompressError(Tag::DictionaryMismatch, {});
  }
  static DecompressError DataFormatError(platform::String message) {
    return DecompressError(Tag::DataFormatError, std::move(message));
  }

  [[nodiscard]] Tag tag() const noexcept { return tag_; }
  // The DataFormatError's description (empty for the others).
  [[nodiscard]] const platform::String& message() const noexcept { return message_; }
  void showsPrec(int d, platform::String& out) const override;

  friend bool operator==(const DecompressError& a, const DecompressError& b) {
    return a.tag_ == b.tag_ && a.message_ == b.message_;
  }
  friend std::strong_ordering operator<=>(const DecompressError& a, const DecompressError& b) {
    if (auto c = a.tag_ <=> b.tag_; c != 0) return c;
    return a.message_ <=> b.message_;
  }

 private:
  DecompressError(Tag t, platform::String m) : tag_(t), message_(std::move(m)) {}
  Tag tag_;
  platform::String message_;
};

// ---- Stream states ----------------------------------------------------------------------------

// The tag of the lazy state thread: a step is a memoised thunk (`platform::Lazy`), run when it is
// first forced, at most once, its failure kept.
struct LazySTK {
  template <class A>
  using of = platform::Lazy<A>;
};

// The state of an incremental compression whose steps are computations of the tag K.
template <class K>
class CompressStream {
 public:
  using Step = platform::Of<K, CompressStream>;
  using Supply = platform::SharedFunction<Step(const platform::ByteString&)>;
  enum class Tag { CompressInputRequired, CompressOutputAvailable, CompressStreamEnd };

  // Asks for the next chunk of input; an empty chunk means the input has ended.
  static CompressStream CompressInputRequired(Supply supply) {
    CompressStream s(Tag::CompressInputRequired);
    s.supply_ = std::move(supply);
    return s;
  }
  // A chunk of output and the step that continues the stream.
  static CompressStream CompressOutputAvailable(platform::ByteString output, Step next) {
    CompressStream s(Tag::CompressOutputAvailable);
    s.output_ = std::move(output);
    s.next_ = std::make_shared<const Step>(std::move(next));
    return s;
  }
  // The compressed stream is complete.
  static CompressStream CompressStreamEnd() { return CompressStream(Tag::CompressStreamEnd); }

  [[nodiscard]] Tag tag() const noexcept { return tag_; }
  // The fields; on a state of another constructor, platform::RecSelError naming the field.
  [[nodiscard]] const Supply& compressSupplyInput() const {
    if (tag_ != Tag::CompressInputRequired) platform::recSelError(U"compressSupplyInput");
    return supply_;
  }
  [[nodiscard]] const platform::ByteString& compressOutput() const {
    if (tag_ != Tag::CompressOutputAvailable) platform::recSelError(U"compressOutput");
    return output_;
  }
  [[nodiscard]] const Step& compressNext() const {
    if (tag_ != Tag::CompressOutputAvailable) platform::recSelError(U"compressNext");
    return *next_;
  }

 private:
  explicit CompressStream(Tag t) : tag_(t) {}
  Tag tag_;
  Supply supply_;
  platform::ByteString output_;
  std::shared_ptr<const Step> next_;  // behind a pointer: Step names this incomplete type
};

// The state of an incremental decompression whose steps are computations of the tag K.
template <class K>
class DecompressStream {
 public:
  using Step = platform::Of<K, DecompressStream>;
  using Supply = platform::SharedFunction<Step(const platform::ByteString&)>;
  enum class Tag {
    DecompressInputRequired,
    DecompressOutputAvailable,
    DecompressStreamEnd,
    DecompressStreamError
  };

  // Asks for the next chunk of input; an empty chunk means the input has ended.
  static DecompressStream DecompressInputRequired(Supply supply) {
    DecompressStream s(Tag::DecompressInputRequired);
    s.supply_ = std::move(supply);
    return s;
  }
  // A chunk of output and the step that continues the stream.
  static DecompressStream DecompressOutputAvailable(platform::ByteString output, Step next) {
    DecompressStream s(Tag::DecompressOutputAvailable);
    s.bytes_ = std::move(output);
    s.next_ = std::make_shared<const Step>(std::move(next));
    return s;
  }
  // The end, with the supplied input bytes that follow the compressed data.
  static DecompressStream DecompressStreamEnd(platform::ByteString unconsumed) {
    DecompressStream s(Tag::DecompressStreamEnd);
    s.bytes_ = std::move(unconsumed);
    return s;
  }
  static DecompressStream DecompressStreamError(DecompressError e) {
    DecompressStream s(Tag::DecompressStreamError);
    s.error_.emplace(std::move(e));
    return s;
  }

  [[nodiscard]] Tag tag() const noexcept { return tag_; }
  // The fields; on a state of another constructor, platform::RecSelError naming the field.
  [[nodiscard]] const Supply& decompressSupplyInput() const {
    if (tag_ != Tag::DecompressInputRequired) platform::recSelError(U"decompressSupplyInput");
    return supply_;
  }
  [[nodiscard]] const platform::ByteString& decompressOutput() const {
    if (tag_ != Tag::DecompressOutputAvailable) platform::recSelError(U"decompressOutput");
    return bytes_;
  }
  [[nodiscard]] const Step& decompressNext() const {
    if (tag_ != Tag::DecompressOutputAvailable) platform::recSelError(U"decompressNext");
    return *next_;
  }
  [[nodiscard]] const platform::ByteString& decompressUnconsumedInput() const {
    if (tag_ != Tag::DecompressStreamEnd) platform::recSelError(U"decompressUnconsumedInput");
    return bytes_;
  }
  [[nodiscard]] const DecompressError& decompressStreamError() const {
    if (tag_ != Tag::DecompressStreamError) platform::recSelError(U"decompressStreamError");
    return *error_;
  }

 private:
  explicit DecompressStream(Tag t) : tag_(t) {}
  Tag tag_;
  Supply supply_;
  platform::ByteString bytes_;
  std::shared_ptr<const Step> next_;  // behind a pointer: Step names this incomplete type
  std::optional<DecompressError> error_;
};

// ---- Folds ------------------------------------------------------------------------------------

// Consumes a stream state in its own computation type (any tag K with platform::Monad<K>):
// input(feed) where feed(x) runs the supply with chunk x and folds on; output(chunk, rest) where
// rest runs the next step and folds on; end. Returns Of<K, A>.
template <class A, class K, class In, class Out>
  requires platform::IsMonad<K>
platform::Of<K, A> foldCompressStream(In input, Out output, platform::Of<K, A> end,
                                      const CompressStream<K>& s);
// The same for decompression: end(unconsumed input) and err(error) for the two last states.
template <class A, class K, class In, class Out, class End, class Err>
  requires platform::IsMonad<K>
platform::Of<K, A> foldDecompressStream(In input, Out output, End end, Err err,
                                        const DecompressStream<K>& s);

// ---- Incremental machines ---------------------------------------------------------------------

// Compression of one stream, starting with CompressInputRequired. Nothing is allocated before the
// first chunk arrives. The lazy form's steps run when first forced; the I/O form's when run.
[[nodiscard]] CompressStream<LazySTK> compressST(Format format, const CompressParams& params);
[[nodiscard]] CompressStream<platform::IOK> compressIO(Format format, const CompressParams& params);
// The machine itself, on the stream layer: deflateInit_, dictionary, then the first chunk.
[[nodiscard]] codec_compression_zlib_stream::Z<
    CompressStream<codec_compression_zlib_stream::StreamK>>
compressStream(Format format, const CompressParams& params, const platform::ByteString& chunk);

// Decompression of one stream (for GZip, of every following member when
// `decompressAllMembers`), starting with DecompressInputRequired. The I/O form finalises the
// native stream before it hands out the end or error; the lazy form leaves that to the stream's
// last handle.
[[nodiscard]] DecompressStream<LazySTK> decompressST(Format format, const DecompressParams& params);
[[nodiscard]] DecompressStream<platform::IOK> decompressIO(Format format,
                                                           const DecompressParams& params);
// The machine itself, for one member: inflateInit_ (inflateReset when restart), then the chunk.
[[nodiscard]] codec_compression_zlib_stream::Z<
    DecompressStream<codec_compression_zlib_stream::StreamK>>
decompressStream(Format format, const DecompressParams& params, bool restart,
                 const platform::ByteString& chunk);

// ---- Lazy input -------------------------------------------------------------------------------

// The chunks of a lazy byte string cut to at most 4294967295 bytes each, produced on demand; a
// piece cut from a longer chunk shares its storage. A forward range of strict byte strings.
class LimitedChunks {
 public:
  static constexpr platform::Int limit = 4294967295LL;
  LimitedChunks() = default;
  explicit LimitedChunks(platform::LazyByteString input) : rest_(std::move(input)) {}
  // The first piece and the pieces after it, or nothing at the end.
  [[nodiscard]] std::optional<std::pair<platform::ByteString, LimitedChunks>> uncons() const;
  // The bytes not yet taken, as a lazy byte string.
  [[nodiscard]] platform::LazyByteString remaining() const {
    return platform::LazyByteString::chunk(pending_, rest_);
  }

  class iterator;
  [[nodiscard]] iterator begin() const;
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  LimitedChunks(platform::ByteString pending, platform::LazyByteString rest)
      : pending_(std::move(pending)), rest_(std::move(rest)) {}
  platform::ByteString pending_;  // what is left of a chunk that was cut
  platform::LazyByteString rest_;
};
class LimitedChunks::iterator {
 public:
  using value_type = platform::ByteString;
  using difference_type = std::ptrdiff_t;
  iterator() = default;
  explicit iterator(const LimitedChunks& c) : cur_(c.uncons()) {}
  const platform::ByteString& operator*() const { return cur_->first; }
  iterator& operator++() {
    LimitedChunks rest = std::move(cur_->second);
    cur_ = rest.uncons();
    return *this;
  }
  void operator++(int) { ++*this; }
  friend bool operator==(const iterator& a, std::default_sentinel_t) { return !a.cur_; }

 private:
  std::optional<std::pair<platform::ByteString, LimitedChunks>> cur_;
};
inline LimitedChunks::iterator LimitedChunks::begin() const { return iterator(*this); }

[[nodiscard]] inline LimitedChunks toLimitedChunks(const platform::LazyByteString& input) {
  return LimitedChunks(input);
}

// Feeds the chunks of input to a lazy compression as it asks (the empty chunk once the input is
// exhausted) and collects its output: chunk(out, rest) for each output, rest being the deferred
// remainder of the fold (nothing of it runs until forced); end at the end.
template <class A, class Chunk>
A foldCompressStreamWithInput(Chunk chunk, A end, const CompressStream<LazySTK>& s,
                              const platform::LazyByteString& input);
// The same for decompression: end(the input after the compressed data) at the end, err(e) for a
// DecompressStreamError.
template <class A, class Chunk, class End, class Err>
A foldDecompressStreamWithInput(Chunk chunk, End end, Err err, const DecompressStream<LazySTK>& s,
                                const platform::LazyByteString& input);

// The whole input compressed, produced as it is consumed.
[[nodiscard]] platform::LazyByteString compress(Format format, const CompressParams& params,
                                                const platform::LazyByteString& input);
// The whole input decompressed, produced as it is consumed; the bytes after the compressed data
// are dropped; a DecompressError is raised where it occurs, after every chunk before it.
[[nodiscard]] platform::LazyByteString decompress(Format format, const DecompressParams& params,
                                                  const platform::LazyByteString& input);

// The four operations of a front-end module, its format fixed: `compress` and `decompress` with
// the default parameters, `compressWith` and `decompressWith` with the given ones.
template <Format F>
struct FrontEnd {
  static platform::LazyByteString compressWith(const CompressParams& params,
                                               const platform::LazyByteString& input) {
    return codec_compression_zlib_internal::compress(F, params, input);
  }
  static platform::LazyByteString compress(const platform::LazyByteString& input) {
    return codec_compression_zlib_internal::compress(F, defaultCompressParams, input);
  }
  static platform::LazyByteString decompressWith(const DecompressParams& params,
                                                 const platform::LazyByteString& input) {
    return codec_compression_zlib_internal::decompress(F, params, input);
  }
  static platform::LazyByteString decompress(const platform::LazyByteString& input) {
    return codec_compression_zlib_internal::decompress(F, defaultDecompressParams, input);
  }
};

// ---------------------------------------------------------------------------------------------
// Implementation.

template <class A, class K, class In, class Out>
  requires platform::IsMonad<K>
platform::Of<K, A> foldCompressStream(In input, Out output, platform::Of<K, A> end,
                                      const CompressStream<K>& s) {
  using S = CompressStream<K>;
  switch (s.tag()) {
    case S::Tag::CompressInputRequired: {
      auto supply = s.compressSupplyInput();
      std::function<platform::Of<K, A>(const platform::ByteString&)> feed =
          [input, output, end, supply](const platform::ByteString& x) {
            return platform::Monad<K>::bind(supply(x), [input, output, end](const S& next) {
              return foldCompressStream<A, K>(input, output, end, next);
            });
          };
      return input(feed);
    }
    case S::Tag::CompressOutputAvailable: {
      auto rest = platform::Monad<K>::bind(s.compressNext(), [input, output, end](const S& next) {
        return foldCompressStream<A, K>(input, output, end, next);
      });
      return output(s.compressOutput(), rest);
    }
    case S::Tag::CompressStreamEnd:
      break;
  }
  return end;
}

template <class A, class K, class In, class Out, class End, class Err>
  requires platform::IsMonad<K>
platform::Of<K, A> foldDecompressStream(In input, Out output, End end, Err err,
                                        const DecompressStream<K>& s) {
  using S = DecompressStream<K>;
  auto again = [input, output, end, err](const S& next) {
    return foldDecompressStream<A, K>(input, output, end, err, next);
  };
  switch (s.tag()) {
    case S::Tag::DecompressInputRequired: {
      auto supply = s.decompressSupplyInput();
      std::function<platform::Of<K, A>(const platform::ByteString&)> feed =
          [supply, again](const platform::ByteString& x) {
            return platform::Monad<K>::bind(supply(x), again);
          };
      return input(feed);
    }
    case S::Tag::DecompressOutputAvailable:
      return output(s.decompressOutput(), platform::Monad<K>::bind(s.decompressNext(), again));
    case S::Tag::DecompressStreamEnd:
      return end(s.decompressUnconsumedInput());
    case S::Tag::DecompressStreamError:
      break;
  }
  return err(s.decompressStreamError());
}

namespace detail {

// The loops of the two folds. They own the input still to come, so that nothing holds input
// already supplied; each output's rest is a thunk that takes over the loop's input.
template <class A, class Chunk>
A compressLoop(const Chunk& chunk, const A& end, CompressStream<LazySTK> s, LimitedChunks rest) {
  using S = CompressStream<LazySTK>;
  for (;;) {
    switch (s.tag()) {
      case S::Tag::CompressInputRequired: {
        auto next = rest.uncons();
        if (next) {
          rest = LimitedChunks();
          S after = s.compressSupplyInput()(next->first).force();
          rest = std::move(next->second);
          s = std::move(after);
        } else {
          S after = s.compressSupplyInput()(platform::ByteString()).force();
          s = std::move(after);
        }
        break;
      }
      case S::Tag::CompressOutputAvailable: {
        platform::Lazy<A> more(
            [chunk, end, next = s.compressNext(), rest = std::move(rest)]() mutable {
              S after = [&] {
                auto cell = std::move(next);
                return cell.force();
              }();
              return compressLoop<A>(chunk, end, std::move(after), std::move(rest));
            });
        return chunk(s.compressOutput(), std::move(more));
      }
      case S::Tag::CompressStreamEnd:
        return end;
    }
  }
}

template <class A, class Chunk, class End, class Err>
A decompressLoop(const Chunk& chunk, const End& end, const Err& err, DecompressStream<LazySTK> s,
                 LimitedChunks rest) {
  using S = DecompressStream<LazySTK>;
  for (;;) {
    switch (s.tag()) {
      case S::Tag::DecompressInputRequired: {
        auto next = rest.uncons();
        if (next) {
          rest = LimitedChunks();
          S after = s.decompressSupplyInput()(next->first).force();
          rest = std::move(next->second);
          s = std::move(after);
        } else {
          S after = s.decompressSupplyInput()(platform::ByteString()).force();
          s = std::move(after);
        }
        break;
      }
      case S::Tag::DecompressOutputAvailable: {
        platform::Lazy<A> more(
            [chunk, end, err, next = s.decompressNext(), rest = std::move(rest)]() mutable {
              S after = [&] {
                auto cell = std::move(next);
                return cell.force();
              }();
              return decompressLoop<A>(chunk, end, err, std::move(after), std::move(rest));
            });
        return chunk(s.decompressOutput(), std::move(more));
      }
      case S::Tag::DecompressStreamEnd:
        return end(
            platform::LazyByteString::chunk(s.decompressUnconsumedInput(), rest.remaining()));
      case S::Tag::DecompressStreamError:
        return err(s.decompressStreamError());
    }
  }
}

}  // namespace detail

template <class A, class Chunk>
A foldCompressStreamWithInput(Chunk chunk, A end, const CompressStream<LazySTK>& s,
                              const platform::LazyByteString& input) {
  return detail::compressLoop<A>(chunk, end, s, toLimitedChunks(input));
}

template <class A, class Chunk, class End, class Err>
A foldDecompressStreamWithInput(Chunk chunk, End end, Err err, const DecompressStream<LazySTK>& s,
                                const platform::LazyByteString& input) {
  return detail::decompressLoop<A>(chunk, end, err, s, toLimitedChunks(input));
}

}  // namespace codec_compression_zlib_internal

// A sum of four constructors in declaration order; only DataFormatError has a field, its message.
template <>
struct platform::Generic<codec_compression_zlib_internal::DecompressError> {
  using E = codec_compression_zlib_internal::DecompressError;
  using alternatives =
      std::tuple<std::tuple<>, std::tuple<>, std::tuple<>, std::tuple<platform::String>>;
  static constexpr bool isSum = true;
  static constexpr std::string_view datatypeName = "DecompressError";
  static constexpr Word64 constructorCount() { return 4; }
  static Word64 constructorIndex(const E& e) { return static_cast<Word64>(e.tag()); }
  template <class F>
  static auto visit(const E& e, F&& f) -> decltype(std::forward<F>(f)(std::tuple<>{})) {
    if (e.tag() == E::Tag::DataFormatError)
      return std::forward<F>(f)(std::tuple<platform::String>(e.message()));
    return std::forward<F>(f)(std::tuple<>{});
  }
  template <std::size_t I, class A>
  static E inject(A&& a) {
    static_assert(I < 4);
    if constexpr (I == 0)
      return E::TruncatedInput();
    else if constexpr (I == 1)
      return E::DictionaryRequired();
    else if constexpr (I == 2)
      return E::DictionaryMismatch();
    else
      return E::DataFormatError(std::get<0>(std::forward<A>(a)));
  }
};

template <>
struct platform::Show<codec_compression_zlib_internal::CompressParams> {
  static void showsPrec(int d, const codec_compression_zlib_internal::CompressParams& p,
                        platform::String& out);
};
template <>
struct platform::Show<codec_compression_zlib_internal::DecompressParams> {
  static void showsPrec(int d, const codec_compression_zlib_internal::DecompressParams& p,
                        platform::String& out);
};
}  // namespace foundry
