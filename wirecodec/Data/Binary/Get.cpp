/*
 * Supplies the non-template half of the decoder: runner errors, fixed-width number readers and
 * readers that gather whole chunks. A number reader asks for its exact width, loads the bytes in
 * host order and swaps them if the wire order differs. A chunk reader pairs a consumer, which
 * answers `Right` with a split or `Left` with the state for the next chunk, with one handler for
 * success and one for input that ends first. Readers without parameters are built on first use and
 * then shared.
 */
#include "Data/Binary/Get.hpp"

#include <bit>
#include <cstring>

namespace foundry::data_binary_get {

namespace gi = data_binary_get_internal;
using platform::ByteString;
using platform::Either;
using platform::Int;
using platform::Int64;
using platform::LazyByteString;
using platform::String;
using platform::Unit;
using platform::Word8;

std::optional<ByteString> takeHeadChunk(const LazyByteString& s) {
  auto step = s.uncons();
  if (!step) return std::nullopt;
  return step->first;
}

namespace detail {

LazyByteString unconsumed(const ByteString& input, const LazyByteString& rest) {
  return LazyByteString::chunk(input, rest);
}

// Declared `[[noreturn]]`, so it has to end in `platform::error`. Offset 3 with "not enough bytes"
// reads "Data.Binary.Get.runGet at position 3: not enough bytes".
void runGetFailed(Int64 offset, const String& message) {
  String text = U"Data.Binary.Get.runGet at position ";
  platform::showDecimal(offset, text);
  text += U": ";
  text += message;
  platform::error(std::move(text), kRunGetCallSite);
}

void runGetStateFailed(Int64 offset, const String& message) {
  String text = U"Data.Binary.Get.runGetState at position ";
  platform::showDecimal(offset, text);
  text += U": ";
  text += message;
  platform::error(std::move(text), kRunGetStateCallSite);
}

Decoder<gi::Box> boxedDecoder(gi::Result r) {
  // Counting can start from 0 because the run begins on the empty chunk, so no input byte has been
  // fed yet.
  return offsetsFrom<gi::Box, true>(std::move(r), 0, false);
}

}  // namespace detail

namespace {

template <class T>
T loadHost(const Word8* p) {
  T v;
  // memcpy because p may point anywhere in a chunk: a cast to T* would need alignment and break
  // the aliasing rules.
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class U>
U byteswap(U v) {
  // Only widths 2, 4 and 8 return a value, so U must have one of them.
  if constexpr (sizeof(U) == 2) return static_cast<U>(__builtin_bswap16(v));
  if constexpr (sizeof(U) == 4) return static_cast<U>(__builtin_bswap32(v));
  if constexpr (sizeof(U) == 8) return static_cast<U>(__builtin_bswap64(v));
}

template <class T>
T loadLe(const Word8* p) {
  T v = loadHost<T>(p);
  if constexpr (std::endian::native == std::endian::big) v = byteswap(v);
  return v;
}

template <class U>
U loadBe(const Word8* p) {
  U v = loadHost<U>(p);
  // On a little-endian host the bytes 01 02 load as 0x0201, and the swap gives 0x0102.
  if constexpr (std::endian::native == std::endian::little) v = byteswap(v);
  return v;
}

// A reader of width sizeof(T) whose bytes are assembled by load and then reinterpreted as T.
template <class T, class U, U (*load)(const Word8*)>
Get<T> reader() {
  // `bit_cast` requires T and U to have the same size. Swapping happens on the unsigned U, before
  // the bits become a T: BF 80 00 00 read big-endian is 0xBF800000, which is -1.0f.
  return gi::readN(sizeof(U), [](const ByteString& b) { return std::bit_cast<T>(load(b.data())); });
}

template <class T>
Get<T> hostReader() {
  // Host order needs no swap, so T is loaded directly, without an unsigned step.
  return gi::readNWith(sizeof(T), [](const Word8* p) { return loadHost<T>(p); });
}

}  // namespace

// A process-wide reader and the unowned handle on it that its users copy; one guarded static.
template <class T>
struct ProcessWide {
  explicit ProcessWide(Get<T> g) : owner(std::move(g)), handle(Get<T>::unowned(owner)) {}
  // Must stay declared before `handle`: members are initialised in declaration order, and the
  // handle is made from the finished owner. The handle does not own, so the owner has to outlive
  // its copies, which static storage provides.
  Get<T> owner;
  Get<T> handle;
};

// The function-local static is built on the first call, once even when threads race.
#define WIRECODEC_READER(name, T, expr)      \
  const Get<T>& name() {                     \
    static const ProcessWide<T> fixed(expr); \
    return fixed.handle;                     \
  }

using namespace platform;
// An expression with commas outside parentheses, as in a template argument list, would be split
// into extra macro arguments, hence the added parentheses.
WIRECODEC_READER(getWord8, Word8, (gi::readN(1, [](const ByteString& b) { return b[0]; })))
WIRECODEC_READER(getInt8, Int8,
                 (gi::readN(1, [](const ByteString& b) { return static_cast<Int8>(b[0]); })))
WIRECODEC_READER(getWord16be, Word16, (reader<Word16, Word16, loadBe<Word16>>()))
WIRECODEC_READER(getWord16le, Word16, (reader<Word16, Word16, loadLe<Word16>>()))
WIRECODEC_READER(getWord16host, Word16, hostReader<Word16>())
WIRECODEC_READER(getWord32be, Word32, (reader<Word32, Word32, loadBe<Word32>>()))
WIRECODEC_READER(getWord32le, Word32, (reader<Word32, Word32, loadLe<Word32>>()))
WIRECODEC_READER(getWord32host, Word32, hostReader<Word32>())
WIRECODEC_READER(getWord64be, Word64, (reader<Word64, Word64, loadBe<Word64>>()))
WIRECODEC_READER(getWord64le, Word64, (reader<Word64, Word64, loadLe<Word64>>()))
WIRECODEC_READER(getWord64host, Word64, hostReader<Word64>())
WIRECODEC_READER(getInt16be, Int16, (reader<Int16, Word16, loadBe<Word16>>()))
WIRECODEC_READER(getInt16le, Int16, (reader<Int16, Word16, loadLe<Word16>>()))
WIRECODEC_READER(getInt16host, Int16, hostReader<Int16>())
WIRECODEC_READER(getInt32be, Int32, (reader<Int32, Word32, loadBe<Word32>>()))
WIRECODEC_READER(getInt32le, Int32, (reader<Int32, Word32, loadLe<Word32>>()))
WIRECODEC_READER(getInt32host, Int32, hostReader<Int32>())
WIRECODEC_READER(getInt64be, Int64, (reader<Int64, Word64, loadBe<Word64>>()))
WIRECODEC_READER(getInt64le, Int64, (reader<Int64, Word64, loadLe<Word64>>()))
WIRECODEC_READER(getInt64host, Int64, hostReader<Int64>())
WIRECODEC_READER(getWordhost, Word, hostReader<Word>())
WIRECODEC_READER(getInthost, Int, hostReader<Int>())
WIRECODEC_READER(getFloatbe, Float, (reader<Float, Word32, loadBe<Word32>>()))
WIRECODEC_READER(getFloatle, Float, (reader<Float, Word32, loadLe<Word32>>()))
WIRECODEC_READER(getFloathost, Float, hostReader<Float>())
WIRECODEC_READER(getDoublebe, Double, (reader<Double, Word64, loadBe<Word64>>()))
WIRECODEC_READER(getDoublele, Double, (reader<Double, Word64, loadLe<Word64>>()))
WIRECODEC_READER(getDoublehost, Double, hostReader<Double>())
#undef WIRECODEC_READER

Either<Int64, std::pair<ByteString, ByteString>> consumeBytes(Int64 wanted, const ByteString& c) {
  if (c.length() >= wanted) {
    // A request for zero or fewer bytes succeeds at once and leaves the whole chunk as rest, so a
    // negative count never reaches `splitAt`.
    if (wanted <= 0) return platform::Right(std::pair{ByteString(), c});
    return platform::Right(c.splitAt(wanted));
  }
  // The shortfall becomes the next request: 10 wanted with a chunk of 4 leaves 6. A chunk of
  // exactly the wanted length has already succeeded above, with an empty rest.
  return platform::Left(wanted - c.length());
}

Either<Unit, std::pair<ByteString, ByteString>> consumeUntilNul(Unit, const ByteString& c) {
  // An empty chunk skips memchr, which needs a valid pointer even for length 0.
  const void* z = c.empty() ? nullptr : std::memchr(c.data(), 0, c.size());
  if (!z) return platform::Left(platform::unit);
  auto p = static_cast<Int>(static_cast<const Word8*>(z) - c.data());
  // The + 1 drops the zero byte itself: for 61 62 00 63, p is 2, giving 61 62 and the rest 63.
  return platform::Right(std::pair{c.take(p), c.drop(p + 1)});
}

Either<Unit, std::pair<ByteString, ByteString>> consumeAll(Unit, const ByteString&) {
  // Answering `Left` even for an empty chunk means that only end of input stops the collecting.
  return platform::Left(platform::unit);
}

namespace {

LazyByteString lazyOf(const std::vector<ByteString>& chunks) {
  return LazyByteString::fromChunks(chunks);
}

Get<LazyByteString> failLazy(const std::vector<ByteString>& chunks) {
  return gi::failOnEOF<LazyByteString>(chunks);
}

}  // namespace

Get<LazyByteString> getLazyByteString(Int64 n) {
  // Both handlers get the chunks gathered so far: `lazyOf` makes them the result, `failLazy` turns
  // them into an end-of-input failure.
  return gi::withInputChunks(n, consumeBytes, lazyOf, failLazy);
}

Get<LazyByteString> getLazyByteStringNul() {
  static const Get<LazyByteString> g =
      gi::withInputChunks(platform::unit, consumeUntilNul, lazyOf, failLazy);
  return g;
}

Get<LazyByteString> getRemainingLazyByteString() {
  static const Get<LazyByteString> g = gi::withInputChunks(
      platform::unit, consumeAll, lazyOf, [](const std::vector<ByteString>& chunks) {
        // Since `consumeAll` never succeeds, this end-of-input handler is the normal way out. It
        // returns a reader that passes on the gathered bytes instead of failing.
        LazyByteString all = LazyByteString::fromChunks(chunks);
        // The continuation gets an empty input because every byte is already in `all`, which is
        // captured by value as the reader may run after this handler returns.
        return Get<LazyByteString>(
            [all](ByteString, const Kont<LazyByteString>& ks) { return ks(ByteString(), all); });
      });
  return g;
}

Get<Unit> skip(Int n) {
  // Shares `consumeBytes` with `getLazyByteString`, so n <= 0 drops nothing and a short input
  // fails. The chunks are still handed to the success handler, which ignores them.
  return gi::withInputChunks(
      static_cast<Int64>(n), consumeBytes,
      [](const std::vector<ByteString>&) { return platform::unit; },
      [](const std::vector<ByteString>& cs) { return gi::failOnEOF<Unit>(cs); });
}

}  // namespace foundry::data_binary_get
