// Codec.Compression.Zlib.Stream
//
// The layer under every zlib call of the library: the parameter types of a stream (format,
// method, level, window bits, memory level, strategy, dictionary hash), the native stream record
// with its once-only end routine, the saved `State` of a stream between two steps, the machine
// object `Stream` that owns the five State values while it runs, the buffer operations, and the
// zlib steps (initialisation, dictionaries, deflate and inflate steps, reset, result codes).
//
//   namespace platform = foundry::platform;
//   using namespace foundry::codec_compression_zlib_stream;
//   auto level = compressionLevel(9);                       // CompressionLevel 9
//   platform::show(defaultWindowBits);                      // U"WindowBits 15"
//   fromWindowBits(Format::GZip, defaultWindowBits);        // 31
//   dictionaryHash(zeroDictionaryHash, platform::ByteString::fromString("abc"));  // DictHash 38404390
//   auto [r, s] = runStream(Z<bool>([](Stream& z) { return z.inputBufferEmpty(); }), mkState());
//
// Failures. Misuse aborts with `platform::ErrorCall` and a fixed text ("CompressionLevel must be
// in the range 0..9", "WindowBits must be in the range 9..15", "int2cuint: cannot cast 4294967296",
// ...). A failure inside a native step ends the native stream first and is then raised as the
// platform's `IOException` of the user-error kind whose description is "Codec.Compression.Zlib: "
// followed by the message (`Stream::fail`). zlib's step results come back as `Status` values.
//
// Thread-safety: the parameter types are immutable values. A native stream is changed in place
// without a lock: one stream is driven by one thread at a time. Every `State` derived from one
// `mkState` is a handle on the same live stream, never a copy of it.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/shared_function.hpp>
#include <platform/reflect/generic.hpp>

// zlib's stream record, named but not defined here.
struct z_stream_s;

namespace foundry {
namespace codec_compression_zlib_stream {

// ---- Parameter types --------------------------------------------------------------------------

// The stream format: gzip header and trailer, zlib header and Adler-32 trailer, bare deflate
// data, or (for decompression) whichever of gzip and zlib the data starts with.
enum class Format { GZip, Zlib, Raw, GZipOrZlib };
FOUNDRY_GENERIC_ENUM(Format, 4);
inline constexpr Format gzipFormat = Format::GZip;
inline constexpr Format zlibFormat = Format::Zlib;
inline constexpr Format rawFormat = Format::Raw;
inline constexpr Format gzipOrZlibFormat = Format::GZipOrZlib;

// The compression method: deflate, zlib's method code 8.
enum class Method { Deflated };
FOUNDRY_GENERIC_ENUM(Method, 1);
inline constexpr Method deflateMethod = Method::Deflated;

// 0 stores without compressing, 1 is the fastest and 9 the strongest compression. The
// constructor does not check the range; `compressionLevel` does.
struct CompressionLevel {
  platform::Int value;
  constexpr explicit CompressionLevel(platform::Int n) noexcept : value(n) {}
  friend constexpr auto operator<=>(CompressionLevel, CompressionLevel) = default;
};
FOUNDRY_GENERIC(CompressionLevel, value);
inline constexpr CompressionLevel noCompression{0};
inline constexpr CompressionLevel bestSpeed{1};
inline constexpr CompressionLevel defaultCompression{6};
inline constexpr CompressionLevel bestCompression{9};

// The base-two logarithm of the history window, 9 (512 bytes) to 15 (32 KiB).
struct WindowBits {
  platform::Int value;
  constexpr explicit WindowBits(platform::Int n) noexcept : value(n) {}
  friend constexpr auto operator<=>(WindowBits, WindowBits) = default;
};
FOUNDRY_GENERIC(WindowBits, value);
inline constexpr WindowBits defaultWindowBits{15};

// How much memory zlib spends on its compression state, 1 (least) to 9 (most).
struct MemoryLevel {
  platform::Int value;
  constexpr explicit MemoryLevel(platform::Int n) noexcept : value(n) {}
  friend constexpr auto operator<=>(MemoryLevel, MemoryLevel) = default;
};
FOUNDRY_GENERIC(MemoryLevel, value);
inline constexpr MemoryLevel minMemoryLevel{1};
inline constexpr MemoryLevel defaultMemoryLevel{8};
inline constexpr MemoryLevel maxMemoryLevel{9};

// zlib's deflate strategies, codes 0 to 4 in this order.
enum class CompressionStrategy { DefaultStrategy, Filtered, HuffmanOnly, RLE, Fixed };
FOUNDRY_GENERIC_ENUM(CompressionStrategy, 5);
inline constexpr CompressionStrategy defaultStrategy = CompressionStrategy::DefaultStrategy;
inline constexpr CompressionStrategy filteredStrategy = CompressionStrategy::Filtered;
inline constexpr CompressionStrategy huffmanOnlyStrategy = CompressionStrategy::HuffmanOnly;
inline constexpr CompressionStrategy rleStrategy = CompressionStrategy::RLE;
inline constexpr CompressionStrategy fixedStrategy = CompressionStrategy::Fixed;

// The Adler-32 checksum of a preset dictionary, as zlib computes or reports it. Any word is a
// valid hash; hashes compare as unsigned 64-bit numbers. Displayed as "DictHash 7"; parsed back
// by `platform::read`.
struct DictionaryHash {
  platform::Word64 value;
  friend constexpr auto operator<=>(DictionaryHash, DictionaryHash) = default;
};
[[nodiscard]] constexpr DictionaryHash DictHash(platform::Word64 h) noexcept {
  return DictionaryHash{h};
}
inline constexpr DictionaryHash zeroDictionaryHash{0};

// The validating makers: the number itself when it lies in the range, else an ErrorCall abort
// with "CompressionLevel must be in the range 0..9", "WindowBits must be in the range 9..15" or
// "MemoryLevel must be in the range 1..9".
[[nodiscard]] CompressionLevel compressionLevel(platform::Int n);
[[nodiscard]] WindowBits windowBits(platform::Int n);
[[nodiscard]] MemoryLevel memoryLevel(platform::Int n);

// ---- Enumeration operations of Format, Method and CompressionStrategy -------------------------

template <class T>
struct EnumInfo;
template <>
struct EnumInfo<Format> {
  static constexpr std::u32string_view name = U"Format";
  static constexpr platform::Int count = 4;
};
template <>
struct EnumInfo<Method> {
  static constexpr std::u32string_view name = U"Method";
  static constexpr platform::Int count = 1;
};
template <>
struct EnumInfo<CompressionStrategy> {
  static constexpr std::u32string_view name = U"CompressionStrategy";
  static constexpr platform::Int count = 5;
};
template <class T>
concept Enumeration = requires { EnumInfo<T>::count; };

namespace detail {
[[noreturn]] void toEnumError(std::u32string_view type, platform::Int tag, platform::Int last);
[[noreturn]] void succError(std::u32string_view type);
[[noreturn]] void predError(std::u32string_view type);
}  // namespace detail

// The position in declaration order, from 0.
template <Enumeration T>
[[nodiscard]] constexpr platform::Int fromEnum(T x) noexcept {
  return static_cast<platform::Int>(x);
}
// The constructor at a position; any other position aborts with
// "toEnum{Format}: tag (7) is outside of enumeration's range (0,3)".
template <Enumeration T>
[[nodiscard]] T toEnum(platform::Int i) {
  if (i < 0 || i >= EnumInfo<T>::count)
    detail::toEnumError(EnumInfo<T>::name, i, EnumInfo<T>::count - 1);
  return static_cast<T>(i);
}
// The next and the previous constructor; past either end an abort with
// "succ{Format}: tried to take `succ' of last tag in enumeration" (or the `pred' text).
template <Enumeration T>
[[nodiscard]] T succ(T x) {
  if (fromEnum(x) + 1 >= EnumInfo<T>::count) detail::succError(EnumInfo<T>::name);
  return static_cast<T>(fromEnum(x) + 1);
}
template <Enumeration T>
[[nodiscard]] T pred(T x) {
  if (fromEnum(x) == 0) detail::predError(EnumInfo<T>::name);
  return static_cast<T>(fromEnum(x) - 1);
}
template <Enumeration T>
[[nodiscard]] constexpr T minBound() noexcept {
  return static_cast<T>(0);
}
template <Enumeration T>
[[nodiscard]] constexpr T maxBound() noexcept {
  return static_cast<T>(EnumInfo<T>::count - 1);
}

// A progression of constructors by position: from a start, by a step, up to (or down to) a
// limit, inclusive. A step of 0 within the limit repeats its value without end.
template <Enumeration T>
class EnumRange {
 public:
  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    T operator*() const { return static_cast<T>(cur_); }
    iterator& operator++() {
      cur_ += step_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.done() == b.done() && (a.done() || a.cur_ == b.cur_);
    }

   private:
    friend class EnumRange;
    iterator(platform::Int cur, platform::Int step, platform::Int limit, bool end)
        : cur_(cur), step_(step), limit_(limit), end_(end) {}
    bool done() const { return end_ || (step_ >= 0 ? cur_ > limit_ : cur_ < limit_); }
    platform::Int cur_ = 0, step_ = 1, limit_ = -1;
    bool end_ = true;
  };
  EnumRange(platform::Int from, platform::Int step, platform::Int limit)
      : from_(from), step_(step), limit_(limit) {}
  [[nodiscard]] iterator begin() const { return iterator(from_, step_, limit_, false); }
  [[nodiscard]] iterator end() const { return iterator(0, step_, limit_, true); }
  // The constructors as a vector; only for a finite progression.
  [[nodiscard]] std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

 private:
  platform::Int from_, step_, limit_;
};

// x to the last constructor; x to y (empty when y comes before x); from x by the step
// index(y) - index(x) up to the last constructor (or down to the first when the step is
// negative); the same towards z, never past it.
template <Enumeration T>
[[nodiscard]] EnumRange<T> enumFrom(T x) {
  return {fromEnum(x), 1, EnumInfo<T>::count - 1};
}
template <Enumeration T>
[[nodiscard]] EnumRange<T> enumFromTo(T x, T y) {
  return {fromEnum(x), 1, fromEnum(y)};
}
template <Enumeration T>
[[nodiscard]] EnumRange<T> enumFromThen(T x, T y) {
  platform::Int step = fromEnum(y) - fromEnum(x);
  return {fromEnum(x), step, step >= 0 ? EnumInfo<T>::count - 1 : 0};
}
template <Enumeration T>
[[nodiscard]] EnumRange<T> enumFromThenTo(T x, T y, T z) {
  return {fromEnum(x), fromEnum(y) - fromEnum(x), fromEnum(z)};
}

// ---- Flush modes and step results -------------------------------------------------------------

// The flush mode of one deflate or inflate step (zlib codes 0, 2, 3, 4, 5).
enum class Flush { NoFlush, SyncFlush, FullFlush, Finish, Block };

// What went wrong in a step; `NeedDict` carries the hash of the dictionary an inflate stream
// asks for.
struct ErrorCode {
  enum class Tag {
    NeedDict,
    FileError,
    StreamError,
    DataError,
    MemoryError,
    BufferError,
    VersionError,
    Unexpected
  };
  Tag tag;
  DictionaryHash hash{0};  // NeedDict only
};
[[nodiscard]] constexpr ErrorCode NeedDict(DictionaryHash h) noexcept {
  return {ErrorCode::Tag::NeedDict, h};
}
inline constexpr ErrorCode FileError{ErrorCode::Tag::FileError};
inline constexpr ErrorCode StreamError{ErrorCode::Tag::StreamError};
inline constexpr ErrorCode DataError{ErrorCode::Tag::DataError};
inline constexpr ErrorCode MemoryError{ErrorCode::Tag::MemoryError};
inline constexpr ErrorCode BufferError{ErrorCode::Tag::BufferError};
inline constexpr ErrorCode VersionError{ErrorCode::Tag::VersionError};
inline constexpr ErrorCode Unexpected{ErrorCode::Tag::Unexpected};

// The outcome of a step: `Ok`, `StreamEnd`, or `Error` with a code and a message.
struct Status {
  enum class Tag { Ok, StreamEnd, Error };
  Tag tag;
  ErrorCode code{ErrorCode::Tag::Unexpected};  // Error only
  platform::String message;                    // Error only
};
// Defined in the library, not in this header: a `Status` holds a string, which not every compiler
// of a user's program builds at compile time, and an inline object built at start-up by one
// compiler and at compile time by the other is left unbuilt.
extern const Status Ok;
extern const Status StreamEnd;
[[nodiscard]] inline Status Error(ErrorCode code, platform::String message) {
  return {Status::Tag::Error, code, std::move(message)};
}

// ---- Plain functions --------------------------------------------------------------------------

// zlib's window-bits argument: GZip bits + 16, Zlib bits, Raw -bits, GZipOrZlib bits + 32.
// Bits outside 9..15 abort with "WindowBits must be in the range 9..15".
[[nodiscard]] platform::Int32 fromWindowBits(Format format, WindowBits bits);
// True for Zlib and Raw.
[[nodiscard]] constexpr bool formatSupportsDictionary(Format f) noexcept {
  return f == Format::Zlib || f == Format::Raw;
}
// zlib's adler32 continued from h over the bytes. From `zeroDictionaryHash` the sums start at 0,
// not at the 1 of a fresh Adler-32. A dictionary over 4294967295 bytes aborts (`int2cuint`).
[[nodiscard]] DictionaryHash dictionaryHash(DictionaryHash h,
                                            const platform::ByteString& dictionary);
// The 32-bit unsigned number widened without sign.
[[nodiscard]] constexpr platform::Int cuint2int(platform::Word32 n) noexcept {
  return static_cast<platform::Int>(n);
}
// n as a 32-bit unsigned number; outside 0..4294967295 an abort with
// "int2cuint: cannot cast " and n in decimal.
[[nodiscard]] platform::Word32 int2cuint(platform::Int n);

// ---- The native stream record -----------------------------------------------------------------

// The owner of one native zlib stream record: a block that never moves, with a list of
// finalizers. The list is taken in one atomic exchange, so each finalizer runs at most once: when
// `runFinalizers` is called, or when the owner is destroyed (the last handle goes).
class StreamState {
 public:
  using Finalizer = void (*)(void* record);
  StreamState();
  ~StreamState();
  StreamState(const StreamState&) = delete;
  StreamState& operator=(const StreamState&) = delete;

  // The address of the record (a z_stream).
  [[nodiscard]] void* record() const noexcept { return record_; }
  // Adds f to the list; it will be called with the record's address.
  void addFinalizer(Finalizer f);
  // Runs the finalizers now, most recently added first, and leaves the list empty.
  void runFinalizers() noexcept;

 private:
  struct Node {
    Finalizer f;
    Node* next;
  };
  std::atomic<Node*> finalizers_{nullptr};
  void* record_;
};

// A buffer handle: the address of the first byte and ownership of the block; null designates no
// buffer. The handle of a byte string is `withBS` (ByteStringCompat).
using Buffer = std::shared_ptr<const platform::Word8>;

// The saved form of a stream between two steps: the native stream (the same handle for the
// stream's whole life), the input buffer, the output buffer, the offset in the output buffer of
// the first produced byte not handed out, and the number of such bytes.
struct State {
  std::shared_ptr<StreamState> stream;
  Buffer inputBuffer;
  Buffer outputBuffer;
  platform::Int outputOffset = 0;
  platform::Int outputLength = 0;
};

// A new stream: a fresh record (next_in, next_out, msg, zalloc, zfree, opaque null, avail_in
// and avail_out 0), null buffers, offset and length 0. No finalizer is attached yet.
[[nodiscard]] State mkState();

// ---- The machine object -----------------------------------------------------------------------

// A running stream: holds the five State values while operations run on it. `runStream`
// resumes one from a saved State and saves it again afterwards.
class Stream {
 public:
  explicit Stream(State s) noexcept : s_(std::move(s)) {}
  // The State as the operations have left it.
  [[nodiscard]] State save() && noexcept { return std::move(s_); }
  [[nodiscard]] const State& state() const noexcept { return s_; }

  // Input: avail_in := length, next_in := buffer + offset. The caller passes a range inside the
  // buffer, 0 <= length <= 4294967295, and pushes only when zlib has read all earlier input.
  void pushInputBuffer(Buffer buffer, platform::Int offset, platform::Int length);
  [[nodiscard]] bool inputBufferEmpty() const noexcept;
  // The input zlib has not read (buffer, offset, length); avail_in becomes 0.
  [[nodiscard]] std::tuple<Buffer, platform::Int, platform::Int> popRemainingInputBuffer();

  // Output: avail_out := length, next_out := buffer + offset, offset := offset, length := 0.
  // The caller pushes only when everything produced has been handed out.
  void pushOutputBuffer(Buffer buffer, platform::Int offset, platform::Int length);
  // The produced bytes not handed out (buffer, offset, length); the offset moves past them.
  [[nodiscard]] std::tuple<Buffer, platform::Int, platform::Int> popOutputBuffer();
  [[nodiscard]] platform::Int outputBufferBytesAvailable() const noexcept {
    return s_.outputLength;
  }
  [[nodiscard]] platform::Int outputBufferSpaceRemaining() const noexcept;
  [[nodiscard]] bool outputBufferFull() const noexcept;

  // Ends the native stream (as `finalise`), then raises IOException of the user-error kind whose
  // description is "Codec.Compression.Zlib: " followed by the message.
  [[noreturn]] void fail(const platform::String& message);
  // Runs the record's finalizers now; later calls and the record's destruction do nothing more.
  void finalise() noexcept;

  // zlib's steps. Initialisations and `inflateReset` fail through `fail`; the dictionary
  // operations and steps answer a Status and leave the stream unfailed. `inflateInit_` and
  // `deflateInit_` end in `_` because <zlib.h> defines the plain names as macros.
  void checkFormatSupported(Format format);
  void inflateInit_(Format format, WindowBits bits);
  void deflateInit_(Format format, CompressionLevel level, Method method, WindowBits bits,
                    MemoryLevel memLevel, CompressionStrategy strategy);
  [[nodiscard]] Status deflateSetDictionary(const platform::ByteString& dictionary);
  [[nodiscard]] Status inflateSetDictionary(const platform::ByteString& dictionary);
  [[nodiscard]] Status deflate(Flush flush);
  [[nodiscard]] Status inflate(Flush flush);
  void inflateReset();
  void failIfError(platform::Int32 result);

 private:
  Status statusFromResult(int result) const;
  Status step(int (*call)(::z_stream_s*, int), Flush flush);
  State s_;
};

// ---- Stream computations ----------------------------------------------------------------------

// A computation on a running stream, yielding an A (the constructor `Z`, the field `unZ`).
template <class A>
struct Z {
  using value_type = A;
  platform::SharedFunction<A(Stream&)> unZ;
  Z() = default;
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Z> && std::is_invocable_r_v<A, const F&, Stream&>)
  explicit Z(F f) : unZ(std::move(f)) {}
  A operator()(Stream& z) const { return unZ(z); }
};

// The tag of `Z` for the platform's interfaces over type constructors.
struct StreamK {
  template <class A>
  using of = Z<A>;
};

// Runs m from the saved State: its result and the new State.
template <class A>
[[nodiscard]] std::pair<A, State> runStream(const Z<A>& m, State s) {
  Stream z(std::move(s));
  A a = m(z);
  return {std::move(a), std::move(z).save()};
}

template <class A>
[[nodiscard]] Z<A> returnZ(A x) {
  return Z<A>([x = std::move(x)](Stream&) { return x; });
}
template <class A, class F>
[[nodiscard]] auto thenZ(Z<A> m, F k) {
  using ZB = std::decay_t<std::invoke_result_t<F&, const A&>>;
  return ZB([m = std::move(m), k = std::move(k)](Stream& z) {
    A a = m(z);
    return k(a)(z);
  });
}
template <class A, class B>
[[nodiscard]] Z<B> thenZ_(Z<A> m, Z<B> n) {
  return Z<B>([m = std::move(m), n = std::move(n)](Stream& z) {
    (void)m(z);
    return n(z);
  });
}
// The computation that calls io and yields its result; the State passes through.
template <class F>
[[nodiscard]] auto unsafeLiftIO(F io) {
  using A = std::invoke_result_t<F&>;
  return Z<A>([io = std::move(io)](Stream&) { return io(); });
}

namespace detail {
// The function that yields zlib's version text; zlibVersion by default. Tests set another to see
// how an old zlib is treated; returns the previous one.
using VersionSource = const char* (*)();
VersionSource setVersionSource(VersionSource source) noexcept;
// A filter over zlib's result of deflateSetDictionary and inflateSetDictionary, the identity by
// default. Tests set another to give the answers zlib never gives to well-formed calls; returns
// the previous one.
using DictionaryResultFilter = int (*)(int result);
DictionaryResultFilter setDictionaryResultFilter(DictionaryResultFilter filter) noexcept;
}  // namespace detail

}  // namespace codec_compression_zlib_stream

// ---- Interfaces -------------------------------------------------------------------------------

template <class A>
struct platform::KindOf<codec_compression_zlib_stream::Z<A>> {
  using type = codec_compression_zlib_stream::StreamK;
  using value = A;
};

template <>
struct platform::Functor<codec_compression_zlib_stream::StreamK> {
  template <class F, class A>
  static auto fmap(F f, const codec_compression_zlib_stream::Z<A>& m) {
    using B = platform::ResultOf<F, A>;
    return codec_compression_zlib_stream::Z<B>(
        [f = std::move(f), m](codec_compression_zlib_stream::Stream& z) { return f(m(z)); });
  }
};
template <>
struct platform::Applicative<codec_compression_zlib_stream::StreamK> {
  template <class A>
  static auto pure(A x) {
    return codec_compression_zlib_stream::returnZ(std::move(x));
  }
  template <class A, class B>
  static codec_compression_zlib_stream::Z<B> then(const codec_compression_zlib_stream::Z<A>& m,
                                                  const codec_compression_zlib_stream::Z<B>& n) {
    return codec_compression_zlib_stream::thenZ_(m, n);
  }
};
template <>
struct platform::Monad<codec_compression_zlib_stream::StreamK> {
  template <class A, class F>
  static auto bind(const codec_compression_zlib_stream::Z<A>& m, F k) {
    using ZB = platform::ResultOf<F, A>;
    return ZB([m, k = std::move(k)](codec_compression_zlib_stream::Stream& z) {
      A a = m(z);
      return k(a)(z);
    });
  }
};

template <>
struct platform::Show<codec_compression_zlib_stream::Format> {
  static void showsPrec(int d, codec_compression_zlib_stream::Format x, platform::String& out);
};
template <>
struct platform::Show<codec_compression_zlib_stream::Method> {
  static void showsPrec(int, codec_compression_zlib_stream::Method, platform::String& out) {
    out += U"Deflated";
  }
};
template <>
struct platform::Show<codec_compression_zlib_stream::CompressionLevel> {
  static void showsPrec(int d, codec_compression_zlib_stream::CompressionLevel x,
                        platform::String& out);
};
template <>
struct platform::Show<codec_compression_zlib_stream::WindowBits> {
  static void showsPrec(int d, codec_compression_zlib_stream::WindowBits x, platform::String& out);
};
template <>
struct platform::Show<codec_compression_zlib_stream::MemoryLevel> {
  static void showsPrec(int d, codec_compression_zlib_stream::MemoryLevel x, platform::String& out);
};
template <>
struct platform::Show<codec_compression_zlib_stream::CompressionStrategy> {
  static void showsPrec(int d, codec_compression_zlib_stream::CompressionStrategy x,
                        platform::String& out);
};
template <>
struct platform::Show<codec_compression_zlib_stream::DictionaryHash> {
  static void showsPrec(int d, codec_compression_zlib_stream::DictionaryHash x,
                        platform::String& out);
};
// "DictHash 7", bare at precedence 10 or less, in any number of parentheses at any precedence.
// (Declared here without platform/core/read.hpp; include it to parse.)
namespace platform {
template <class T>
struct Read;
template <class A>
class ReadPrec;
}  // namespace platform
template <>
struct platform::Read<codec_compression_zlib_stream::DictionaryHash> {
  static ReadPrec<codec_compression_zlib_stream::DictionaryHash> readPrec();
};
}  // namespace foundry
