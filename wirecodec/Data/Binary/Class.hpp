// Data.Binary.Class
//
// The `Binary` interface: how a type is written to its wire form (`put`, and `putList` for a list
// of it) and read back (`get`). Numbers are big-endian, every sequence carries an 8-byte element
// count ahead of its elements, a choice between constructors carries a tag. Here are the
// implementations for the platform's standard types: fixed-width numbers, `Bool`, `Char`, the
// unit value, strings and lists, tuples, `Maybe`, `Either`, `Integer`, `Natural`, floating-point
// numbers, containers, wrappers, type representations; and the helpers of the `Integer` form
// (`integerToBytes`, `roll`, `getByteList`, `integerZero`) that other libraries call.
//
//   namespace dbc = data_binary_class;
//   auto bytes = data_binary_put::runPut(dbc::put(std::pair<platform::Int, bool>{1, true}));
//   // 00 00 00 00 00 00 00 01 01
//   data_binary_get::runGet(dbc::get<std::vector<platform::Int>>(), bytes8ZeroBytes);   // {}
//
// A type implements the interface by specialising `Binary<T>` with `static Put put(const T&)` and
// `static Get<T> get()`; `putList` is optional (the front door `putList` falls back to
// `defaultPutList`). Three optional members make lists and records of a type faster and change no
// byte: `getInPlace(p, end, out)` reads a value from contiguous bytes when they hold all of it
// (answering false, and consuming nothing, otherwise); `maxBytes` with `write(x, p)` store a value
// of bounded size straight into an output buffer; `minBytes` is the least size of the form, so
// that a list of a type whose form is never empty is bounded by its input.
//
// Readers are lenient where the writers are strict (a non-zero tag is the second constructor),
// as the wire form prescribes. A list's count below zero fails with "negative element count";
// a list of a type whose form may be empty (the unit value, say) fails with "element count too
// large" when its elements would take more than 16 MiB of memory (`kMaxEmptyFormBytes`), since
// no input bounds it.
//
// Values built on first use elsewhere (a fraction, a vector enumeration, an array) are built here
// when the read completes. A fraction with a zero denominator and an enumeration position out of
// range fail decoding there, with the platform's texts ("Ratio has zero denominator",
// "toEnum{VecCount}: tag (6) is outside of enumeration's range (0,5)"), so that hostile bytes
// never raise out of `decodeOrFail`; an array's "Negative range size" is raised when the array
// is made (Arrays.hpp).
//
// Interface records are process-wide constants; every operation is pure and thread-safe.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/bytes/builder.hpp>
#include <platform/bytes/builder_protocol.hpp>
#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/memory/counted.hpp>
#include <platform/numeric/integer.hpp>

#include "Data/Binary/Builder.hpp"
#include "Data/Binary/Get.hpp"
#include "Data/Binary/Get/Internal.hpp"
#include "Data/Binary/Put.hpp"

namespace data_binary_class {

using data_binary_get::Get;
using data_binary_put::Put;
using platform::Builder;
using platform::ByteString;
using platform::Char;
using platform::Int;
using platform::Int16;
using platform::Int32;
using platform::Int64;
using platform::Int8;
using platform::Integer;
using platform::Natural;
using platform::String;
using platform::Unit;
using platform::Word;
using platform::Word16;
using platform::Word32;
using platform::Word64;
using platform::Word8;

// ---- The interface ----------------------------------------------------------------------------

// The implementation of the wire form of T; specialised per type.
template <class T>
struct Binary;

// T implements `Binary`.
template <class T>
concept IsBinary = requires { sizeof(Binary<T>); };

// `put`: the encoder of x.
template <IsBinary T>
[[nodiscard]] Put put(const T& x) {
  return Binary<T>::put(x);
}

// `get`: the decoder of a T.
template <IsBinary T>
[[nodiscard]] Get<T> get() {
  return Binary<T>::get();
}

template <IsBinary T>
[[nodiscard]] Put defaultPutList(const std::vector<T>& xs);
template <IsBinary T>
[[nodiscard]] Put putList(const std::vector<T>& xs);

// The messages of the list reader's own failures.
inline constexpr const char32_t* kNegativeCount = U"negative element count";
inline constexpr const char32_t* kCountTooLarge = U"element count too large";

// The most bytes of memory that the elements of a list whose form may be empty take: no input
// bounds their count, so that a few bytes of input never make a huge list.
inline constexpr Int kMaxEmptyFormBytes = Int{1} << 24;

// ---- Helpers of the Integer form ----------------------------------------------------------------

// The bytes of n (not negative), least significant first, without trailing zeros; 0 gives none.
[[nodiscard]] std::vector<Word8> integerToBytes(const Integer& n);
// The twin over `Natural`.
[[nodiscard]] std::vector<Word8> naturalToBytes(const Natural& n);
// The number whose bytes, least significant first, are bs; none give 0. Linear in the length.
[[nodiscard]] Integer roll(const std::vector<Word8>& bs);
[[nodiscard]] Natural rollNatural(const std::vector<Word8>& bs);
// The shared constant 0, the start of `roll`.
[[nodiscard]] const Integer& integerZero();
// c single bytes in input order after the bytes of acc (most recent first). A negative c consumes
// the rest of the input and fails with "not enough bytes", as a count that never reaches zero.
[[nodiscard]] Get<std::vector<Word8>> getByteList(Int64 c, std::vector<Word8> acc = {});

// ---- Optional members ---------------------------------------------------------------------------

namespace detail {

template <class T>
concept InPlace = requires(const Word8*& p, const Word8* e, std::optional<T>& o) {
  { Binary<T>::getInPlace(p, e, o) } -> std::same_as<bool>;
};

template <class T>
concept BoundedForm = requires(const T& x, Word8* p) {
  { Binary<T>::maxBytes } -> std::convertible_to<std::size_t>;
  { Binary<T>::write(x, p) } -> std::same_as<Word8*>;
};

template <class T>
constexpr Int minBytes() {
  if constexpr (requires { Binary<T>::minBytes; }) {
    return Binary<T>::minBytes;
  } else {
    return 0;
  }
}

template <class U>
inline U byteSwap(U v) noexcept {
  if constexpr (sizeof(U) == 2) {
    return static_cast<U>(__builtin_bswap16(static_cast<Word16>(v)));
  } else if constexpr (sizeof(U) == 4) {
    return static_cast<U>(__builtin_bswap32(static_cast<Word32>(v)));
  } else if constexpr (sizeof(U) == 8) {
    return static_cast<U>(__builtin_bswap64(static_cast<Word64>(v)));
  } else {
    return v;
  }
}

// Big-endian loads and stores.
template <class U>
inline U loadBE(const Word8* p) noexcept {
  U v;
  std::memcpy(&v, p, sizeof(U));
  if constexpr (sizeof(U) > 1) v = byteSwap(v);
  return v;
}
template <class U>
inline Word8* storeBE(U v, Word8* p) noexcept {
  if constexpr (sizeof(U) > 1) v = byteSwap(v);
  std::memcpy(p, &v, sizeof(U));
  return p + sizeof(U);
}

// The count written as `Int` is written.
[[nodiscard]] inline Builder countBuilder(Int n) noexcept {
  return data_binary_builder::putInt64be(n);
}

[[nodiscard]] inline Put fromBuilder(Builder b) noexcept {
  return data_binary_put::detail::put(std::move(b));
}

// A process-wide decoder made once by make(); handed out as unowned handles.
template <class T, class F>
Get<T> cached(F make) {
  static const Get<T>* g = new Get<T>(make());
  return Get<T>::unowned(*g);
}

using data_binary_get_internal::Kont;
using data_binary_get_internal::Result;
using Owner = data_binary_get_internal::detail::Owner;

// A decoder that reads in place through `Binary<T>::getInPlace` when the chunk holds the value,
// and otherwise runs slow.
template <class T>
struct InPlaceGet : Get<T>::Impl {
  explicit InPlaceGet(Get<T> s) : slow(std::move(s)) {}
  bool readInPlace(ByteString& in, std::optional<T>& out) const override {
    const Word8* p = in.data();
    const Word8* start = p;
    if (!Binary<T>::getInPlace(p, p + in.length(), out)) {
      out.reset();
      return false;
    }
    in.unsafeDropInPlace(static_cast<std::size_t>(p - start));
    return true;
  }
  Result run(const Owner&, ByteString in, const Kont<T>& ks) const override {
    std::optional<T> v;
    if (InPlaceGet::readInPlace(in, v)) return ks(std::move(in), std::move(*v));
    return slow.run(std::move(in), ks);
  }
  Get<T> slow;
};

template <class T>
Get<T> withInPlace(Get<T> slow) {
  return Get<T>::template make<InPlaceGet<T>>(std::move(slow));
}

// ---- Writers of bounded forms ----

// One value of a bounded form, stored straight into the buffer.
template <class T>
class BoundedNode : public platform::BuilderNode {
 public:
  explicit BoundedNode(T x) : x_(std::move(x)) {}
  platform::BuildOutcome enter(platform::BuildDriver& d, platform::BufferRange& c) const override;

 private:
  T x_;
};

template <class T>
class BoundedTask final : public platform::BuildTask {
 public:
  explicit BoundedTask(const T& x) : x_(x) {}
  platform::BuildOutcome run(platform::BuildDriver&, platform::BufferRange& c) override {
    if (c.room() < Binary<T>::maxBytes) return platform::BuildOutcome::bufferFull(Binary<T>::maxBytes);
    c.next = Binary<T>::write(x_, c.next);
    return platform::BuildOutcome::finished();
  }

 private:
  const T& x_;
};

template <class T>
platform::BuildOutcome BoundedNode<T>::enter(platform::BuildDriver& d,
                                             platform::BufferRange& c) const {
  if (c.room() >= Binary<T>::maxBytes) {
    c.next = Binary<T>::write(x_, c.next);
  } else {
    d.pushTask(std::make_unique<BoundedTask<T>>(x_));
  }
  return platform::BuildOutcome::finished();
}

template <class T>
[[nodiscard]] Builder boundedBuilder(const T& x) {
  return Builder::fromNode(platform::makeCounted<BoundedNode<T>>(x));
}

// The count, then every element of a bounded form, in one loop per buffer.
template <class T, class C = std::vector<T>>
class BoundedListNode : public platform::BuilderNode {
 public:
  explicit BoundedListNode(C xs) : xs_(std::move(xs)) {}
  platform::BuildOutcome enter(platform::BuildDriver& d, platform::BufferRange& c) const override;

 private:
  class Task;
  C xs_;
};

template <class T, class C>
class BoundedListNode<T, C>::Task final : public platform::BuildTask {
 public:
  Task(const C& xs, std::size_t next, bool counted)
      : xs_(xs), next_(next), counted_(counted) {}
  platform::BuildOutcome run(platform::BuildDriver&, platform::BufferRange& c) override {
    Word8* p = c.next;
    Word8* const end = c.end;
    if (!counted_) {
      if (end - p < 8) return platform::BuildOutcome::bufferFull(8);
      p = storeBE(static_cast<Word64>(xs_.size()), p);
      counted_ = true;
    }
    constexpr std::size_t room = Binary<T>::maxBytes;
    std::size_t it = next_;
    const std::size_t last = xs_.size();
    if constexpr (room > 0) {
      while (it != last) {
        // As many elements as surely fit, without a test per element.
        std::size_t fit = static_cast<std::size_t>(end - p) / room;
        if (fit == 0) break;
        const std::size_t stop = it + std::min<std::size_t>(fit, last - it);
        for (; it != stop; ++it) p = Binary<T>::write(xs_[it], p);
      }
    } else {
      it = last;
    }
    c.next = p;
    next_ = it;
    return it == last ? platform::BuildOutcome::finished()
                      : platform::BuildOutcome::bufferFull(room);
  }

 private:
  const C& xs_;
  std::size_t next_;
  bool counted_;
};

template <class T, class C>
platform::BuildOutcome BoundedListNode<T, C>::enter(platform::BuildDriver& d,
                                                 platform::BufferRange& c) const {
  auto task = std::make_unique<Task>(xs_, 0, false);
  platform::BuildOutcome o = task->run(d, c);
  if (o.kind != platform::BuildOutcome::Kind::Finished) d.pushTask(std::move(task));
  return platform::BuildOutcome::finished();
}

// The count, then each element's own builder.
template <class T>
[[nodiscard]] Builder elementsBuilder(std::vector<T> xs) {
  Int n = static_cast<Int>(xs.size());
  return platform::appendBuilders(
      countBuilder(n), platform::concatBuilders(std::move(xs), [](const T& x) {
        return data_binary_put::execPut(Binary<T>::put(x));
      }));
}

// ---- The list reader ----

// The elements read so far, in arrival order, as immutable segments shared by the states of a
// suspended decoder (a `Partial` may be resumed more than once).
template <class T>
struct Segment {
  std::vector<T> items;
  std::shared_ptr<const Segment> prev;
  Segment(std::vector<T> xs, std::shared_ptr<const Segment> p)
      : items(std::move(xs)), prev(std::move(p)) {}
  ~Segment() { platform::releaseIteratively(std::move(prev)); }
};

template <class T>
std::vector<T> assemble(const std::shared_ptr<const Segment<T>>& prev, std::vector<T> local) {
  if (!prev) return local;
  std::vector<const Segment<T>*> segs;
  std::size_t total = local.size();
  for (const Segment<T>* s = prev.get(); s; s = s->prev.get()) {
    segs.push_back(s);
    total += s->items.size();
  }
  std::vector<T> out;
  out.reserve(total);
  for (auto it = segs.rbegin(); it != segs.rend(); ++it)
    out.insert(out.end(), (*it)->items.begin(), (*it)->items.end());
  for (auto&& x : local) out.push_back(std::move(x));
  return out;
}

// A list's count is valid to start reading: not negative, and when the form may be empty, its
// elements within kMaxEmptyFormBytes of memory.
template <class T>
inline const char32_t* countFault(Int64 n) noexcept {
  if (n < 0) return kNegativeCount;
  if constexpr (minBytes<T>() == 0) {
    if (n > kMaxEmptyFormBytes / static_cast<Int>(sizeof(T))) return kCountTooLarge;
  }
  return nullptr;
}

// The room to reserve for n elements when `avail` bytes are at hand: never more than the bytes
// can hold, so that a count alone never allocates.
template <class T>
inline std::size_t reserveFor(Int64 n, std::size_t avail) noexcept {
  constexpr Int m = minBytes<T>();
  std::size_t cap = m > 0 ? avail / static_cast<std::size_t>(m) : avail;
  return std::min<std::size_t>(static_cast<std::size_t>(n), cap);
}

// n elements (valid count) with the element reader elem, after the segments prev.
template <class T>
Result listBody(const Get<T>& elem, ByteString in, Int64 n,
                std::shared_ptr<const Segment<T>> prev, const Kont<std::vector<T>>& ks) {
  std::vector<T> local;
  local.reserve(reserveFor<T>(n, in.length()));
  while (n > 0) {
    if constexpr (InPlace<T>) {
      // Whole runs from the current chunk, without a call per element.
      const Word8* p = in.data();
      const Word8* const start = p;
      const Word8* const end = p + in.length();
      std::optional<T> v;
      while (n > 0 && Binary<T>::getInPlace(p, end, v)) {
        if (local.size() == local.capacity())
          local.reserve(std::max<std::size_t>(16, local.size() * 2));
        local.push_back(std::move(*v));
        v.reset();
        --n;
      }
      in.unsafeDropInPlace(static_cast<std::size_t>(p - start));
      if (n == 0) break;
    } else {
      std::optional<T> v;
      if (elem.node()->readInPlace(in, v)) {
        local.push_back(std::move(*v));
        --n;
        continue;
      }
    }
    // The element needs the general path: what was read so far becomes a shared segment.
    std::shared_ptr<const Segment<T>> seg =
        local.empty() ? std::move(prev)
                      : std::make_shared<const Segment<T>>(std::move(local), std::move(prev));
    auto step = [elem, n, seg](ByteString i, T x, const Kont<std::vector<T>>& outer) {
      std::vector<T> one;
      one.push_back(std::move(x));
      auto more = std::make_shared<const Segment<T>>(std::move(one), seg);
      return listBody<T>(elem, std::move(i), n - 1, std::move(more), outer);
    };
    auto kk = data_binary_get_internal::detail::localKont<std::vector<T>, T>(step, ks, nullptr);
    return elem.run(std::move(in), kk);
  }
  return ks(std::move(in), assemble<T>(prev, std::move(local)));
}

template <class T>
struct ListGet : Get<std::vector<T>>::Impl {
  using V = std::vector<T>;
  explicit ListGet(Get<T> e) : elem(std::move(e)) {}
  bool readInPlace(ByteString& in, std::optional<V>& out) const override {
    if constexpr (InPlace<T>) {
      const Word8* p = in.data();
      const Word8* const start = p;
      if (!readAll(p, p + in.length(), out)) return false;
      in.unsafeDropInPlace(static_cast<std::size_t>(p - start));
      return true;
    } else {
      return false;
    }
  }
  static bool readAll(const Word8*& p, const Word8* end, std::optional<V>& out) {
    const Word8* q = p;
    if (end - q < 8) return false;
    Int64 n = loadBE<Int64>(q);
    q += 8;
    if (countFault<T>(n)) return false;
    constexpr Int m = minBytes<T>();
    if (m > 0 && n > (end - q) / m) return false;  // cannot all be here
    V xs;
    xs.reserve(reserveFor<T>(n, static_cast<std::size_t>(end - q)));
    std::optional<T> v;
    for (Int64 i = 0; i < n; ++i) {
      if (!Binary<T>::getInPlace(q, end, v)) return false;
      xs.push_back(std::move(*v));
      v.reset();
    }
    out.emplace(std::move(xs));
    p = q;
    return true;
  }
  Result run(const Owner&, ByteString in, const Kont<V>& ks) const override {
    if (in.length() >= 8) {
      Int64 n = loadBE<Int64>(in.data());
      in.unsafeDropInPlace(8);
      return body(std::move(in), n, ks);
    }
    auto step = [this](ByteString i, Int64 n, const Kont<V>& outer) {
      return body(std::move(i), n, outer);
    };
    auto kk = data_binary_get_internal::detail::localKont<V, Int64>(step, ks, nullptr);
    return data_binary_get::getInt64be().run(std::move(in), kk);
  }
  Result body(ByteString in, Int64 n, const Kont<V>& ks) const {
    if (const char32_t* fault = countFault<T>(n)) return Result::Fail(std::move(in), fault);
    return listBody<T>(elem, std::move(in), n, nullptr, ks);
  }
  Get<T> elem;
};

}  // namespace detail

// The list reader with the element reader elem: the count, then that many elements, the list
// handed out complete and in input order.
template <class T>
[[nodiscard]] Get<std::vector<T>> getListWith(Get<T> elem) {
  return Get<std::vector<T>>::template make<detail::ListGet<T>>(std::move(elem));
}

// The list reader of T (process-wide).
template <IsBinary T>
[[nodiscard]] Get<std::vector<T>> getList() {
  return detail::cached<std::vector<T>>([] { return getListWith<T>(Binary<T>::get()); });
}

// `defaultPutList`: the count (8 bytes), then each element's `put`.
template <IsBinary T>
Put defaultPutList(const std::vector<T>& xs) {
  return detail::fromBuilder(detail::elementsBuilder<T>(xs));
}

// `putList` of the element type: its own list writer when it has one, else `defaultPutList`
// (with the bytes of a bounded form stored by one loop).
template <IsBinary T>
Put putList(const std::vector<T>& xs) {
  if constexpr (requires { Binary<T>::putList(xs); }) {
    return Binary<T>::putList(xs);
  } else if constexpr (detail::BoundedForm<T>) {
    return detail::fromBuilder(
        Builder::fromNode(platform::makeCounted<detail::BoundedListNode<T>>(xs)));
  } else {
    return defaultPutList(xs);
  }
}

// The concatenation of the encoders, in order.
template <class... Ps>
[[nodiscard]] Put sequence(const Ps&... ps) {
  Builder b;
  ((b = platform::appendBuilders(std::move(b), data_binary_put::execPut(ps))), ...);
  return detail::fromBuilder(std::move(b));
}

// ---- Fixed-width numbers --------------------------------------------------------------------------

namespace detail {

template <class U>
struct FixedWidth {
  static constexpr std::size_t maxBytes = sizeof(U);
  static constexpr Int minBytes = sizeof(U);
  static Word8* write(U x, Word8* p) noexcept { return storeBE(x, p); }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<U>& out) noexcept {
    if (static_cast<std::size_t>(end - p) < sizeof(U)) return false;
    out.emplace(loadBE<U>(p));
    p += sizeof(U);
    return true;
  }
};

}  // namespace detail

template <>
struct Binary<Word8> : detail::FixedWidth<Word8> {
  static Put put(Word8 x) { return data_binary_put::putWord8(x); }
  static Get<Word8> get() { return data_binary_get::getWord8(); }
};
template <>
struct Binary<Word16> : detail::FixedWidth<Word16> {
  static Put put(Word16 x) { return data_binary_put::putWord16be(x); }
  static Get<Word16> get() { return data_binary_get::getWord16be(); }
};
template <>
struct Binary<Word32> : detail::FixedWidth<Word32> {
  static Put put(Word32 x) { return data_binary_put::putWord32be(x); }
  static Get<Word32> get() { return data_binary_get::getWord32be(); }
};
// `Word` is the same C++ type: 8 bytes.
template <>
struct Binary<Word64> : detail::FixedWidth<Word64> {
  static Put put(Word64 x) { return data_binary_put::putWord64be(x); }
  static Get<Word64> get() { return data_binary_get::getWord64be(); }
};
template <>
struct Binary<Int8> : detail::FixedWidth<Int8> {
  static Put put(Int8 x) { return data_binary_put::putInt8(x); }
  static Get<Int8> get() { return data_binary_get::getInt8(); }
};
template <>
struct Binary<Int16> : detail::FixedWidth<Int16> {
  static Put put(Int16 x) { return data_binary_put::putInt16be(x); }
  static Get<Int16> get() { return data_binary_get::getInt16be(); }
};
template <>
struct Binary<Int32> : detail::FixedWidth<Int32> {
  static Put put(Int32 x) { return data_binary_put::putInt32be(x); }
  static Get<Int32> get() { return data_binary_get::getInt32be(); }
};
// `Int` is the same C++ type; its reader is the element-count reader.
template <>
struct Binary<Int64> : detail::FixedWidth<Int64> {
  static Put put(Int64 x) { return data_binary_put::putInt64be(x); }
  static Get<Int64> get() { return data_binary_get::getInt64be(); }
};

// ---- Characters and small enumerations ----------------------------------------------------------

namespace detail {
// The code point of a lead byte and its continuation bytes, as the reader combines them (no check
// of the continuation bytes; overlong forms and surrogates accepted).
inline Int64 combineUtf8(Int64 w, const Word8* rest, int n) noexcept {
  switch (n) {
    case 0:
      return w;
    case 1:
      return ((w ^ 0xC0) << 6) | (Int64{rest[0]} ^ 0x80);
    case 2:
      return ((((w ^ 0xE0) << 6) | (Int64{rest[0]} ^ 0x80)) << 6) | (Int64{rest[1]} ^ 0x80);
    default:
      return ((((((w ^ 0xF0) << 6) | (Int64{rest[0]} ^ 0x80)) << 6) | (Int64{rest[1]} ^ 0x80))
              << 6) |
             (Int64{rest[2]} ^ 0x80);
  }
}
inline int continuationCount(Word8 w) noexcept { return w < 0x80 ? 0 : w < 0xE0 ? 1 : w < 0xF0 ? 2 : 3; }
inline Word8* storeUtf8(Char c, Word8* p) noexcept {
  auto cp = static_cast<Word32>(c);
  if (cp <= 0x7F) {
    *p++ = static_cast<Word8>(cp);
  } else if (cp <= 0x7FF) {
    *p++ = static_cast<Word8>(0xC0 + (cp >> 6));
    *p++ = static_cast<Word8>(0x80 + (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    *p++ = static_cast<Word8>(0xE0 + (cp >> 12));
    *p++ = static_cast<Word8>(0x80 + ((cp >> 6) & 0x3F));
    *p++ = static_cast<Word8>(0x80 + (cp & 0x3F));
  } else {
    *p++ = static_cast<Word8>(0xF0 + (cp >> 18));
    *p++ = static_cast<Word8>(0x80 + ((cp >> 12) & 0x3F));
    *p++ = static_cast<Word8>(0x80 + ((cp >> 6) & 0x3F));
    *p++ = static_cast<Word8>(0x80 + (cp & 0x3F));
  }
  return p;
}
// "Could not map value " n " to " type.
String couldNotMap(Word8 n, const char32_t* type);
Get<Char> charSlow();
Get<bool> boolSlow();
}  // namespace detail

template <>
struct Binary<Char> {
  static constexpr std::size_t maxBytes = 4;
  static constexpr Int minBytes = 1;
  static Word8* write(Char c, Word8* p) noexcept { return detail::storeUtf8(c, p); }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<Char>& out) noexcept {
    if (p == end) return false;
    int n = detail::continuationCount(*p);
    if (end - p < n + 1) return false;
    Int64 cp = detail::combineUtf8(*p, p + 1, n);
    if (cp > 0x10FFFF) return false;
    out.emplace(static_cast<Char>(cp));
    p += n + 1;
    return true;
  }
  static Put put(Char c) { return data_binary_put::putCharUtf8(c); }
  static Get<Char> get() {
    return detail::cached<Char>([] { return detail::withInPlace<Char>(detail::charSlow()); });
  }
};

template <>
struct Binary<bool> {
  static constexpr std::size_t maxBytes = 1;
  static constexpr Int minBytes = 1;
  static Word8* write(bool b, Word8* p) noexcept {
    *p = b ? 1 : 0;
    return p + 1;
  }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<bool>& out) noexcept {
    if (p == end || *p > 1) return false;
    out.emplace(*p++ == 1);
    return true;
  }
  static Put put(bool b) { return data_binary_put::putWord8(b ? 1 : 0); }
  static Get<bool> get() {
    return detail::cached<bool>([] { return detail::withInPlace<bool>(detail::boolSlow()); });
  }
};

template <>
struct Binary<platform::Ordering> {
  static constexpr std::size_t maxBytes = 1;
  static constexpr Int minBytes = 1;
  static Word8* write(platform::Ordering o, Word8* p) noexcept {
    *p = static_cast<Word8>(o);
    return p + 1;
  }
  static Put put(platform::Ordering o) { return data_binary_put::putWord8(static_cast<Word8>(o)); }
  static Get<platform::Ordering> get();
};

template <>
struct Binary<Unit> {
  static constexpr std::size_t maxBytes = 0;
  static constexpr Int minBytes = 0;
  static Word8* write(Unit, Word8* p) noexcept { return p; }
  static bool getInPlace(const Word8*&, const Word8*, std::optional<Unit>& out) noexcept {
    out.emplace();
    return true;
  }
  static Put put(Unit) { return detail::fromBuilder(Builder()); }
  static Get<Unit> get() {
    return detail::cached<Unit>([] { return data_binary_get_internal::pureG(Unit{}); });
  }
};

// No value exists: `put` is never called; `get` fails with "Data.Binary.Get(Alternative).empty".
template <>
struct Binary<platform::Void> {
  static constexpr Int minBytes = 0;
  static Put put(const platform::Void&) { PLATFORM_UNREACHABLE("a value of Void"); }
  static Get<platform::Void> get() { return data_binary_get_internal::emptyG<platform::Void>(); }
};

// ---- Strings and lists ------------------------------------------------------------------------

// A character string: the count of characters, then their UTF-8 bytes.
template <>
struct Binary<String> {
  static constexpr Int minBytes = 8;
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<String>& out);
  static Put put(const String& s);
  static Get<String> get();
};

// A list: the element type's `putList`; read by the list reader.
template <IsBinary T>
struct Binary<std::vector<T>> {
  static constexpr Int minBytes = 8;
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<std::vector<T>>& out)
    requires detail::InPlace<T>
  {
    return detail::ListGet<T>::readAll(p, end, out);
  }
  static Put put(const std::vector<T>& xs) { return data_binary_class::putList<T>(xs); }
  static Get<std::vector<T>> get() { return getList<T>(); }
};

// ---- Tuples ---------------------------------------------------------------------------------------

namespace detail {

template <class Tup, std::size_t... I>
constexpr std::size_t sumMax(std::index_sequence<I...>) {
  return (std::size_t{0} + ... + Binary<std::tuple_element_t<I, Tup>>::maxBytes);
}
template <class Tup, std::size_t... I>
constexpr Int sumMin(std::index_sequence<I...>) {
  return (Int{0} + ... + minBytes<std::tuple_element_t<I, Tup>>());
}

template <class Full, std::size_t I, class Acc>
Get<Full> tupleFrom(Acc acc) {
  if constexpr (I == std::tuple_size_v<Full>) {
    return data_binary_get_internal::pureG(std::make_from_tuple<Full>(std::move(acc)));
  } else {
    using E = std::tuple_element_t<I, Full>;
    return data_binary_get_internal::bindG(Binary<E>::get(), [acc = std::move(acc)](E e) {
      return tupleFrom<Full, I + 1>(std::tuple_cat(acc, std::tuple<E>(std::move(e))));
    });
  }
}

template <class Tup>
struct TupleBinary {
  static constexpr std::size_t N = std::tuple_size_v<Tup>;
  using Idx = std::make_index_sequence<N>;
  static constexpr Int minBytes = sumMin<Tup>(Idx{});

  static Put put(const Tup& t) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      Builder b;
      ((b = platform::appendBuilders(
            std::move(b),
            data_binary_put::execPut(Binary<std::tuple_element_t<I, Tup>>::put(std::get<I>(t))))),
       ...);
      return fromBuilder(std::move(b));
    }(Idx{});
  }
  static Get<Tup> get() {
    return cached<Tup>([] {
      Get<Tup> slow = tupleFrom<Tup, 0>(std::tuple<>{});
      if constexpr (allInPlace()) {
        return withInPlace<Tup>(slow);
      } else {
        return slow;
      }
    });
  }
  static constexpr bool allInPlace() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      return (InPlace<std::tuple_element_t<I, Tup>> && ...);
    }(Idx{});
  }
  static constexpr bool allBounded() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      return (BoundedForm<std::tuple_element_t<I, Tup>> && ...);
    }(Idx{});
  }
};

}  // namespace detail

namespace detail {
struct NoBound {};
// The components of a tuple whose components all have bounded forms, stored in one step.
template <class Tup>
struct TupleBound {
  static constexpr std::size_t maxBytes = sumMax<Tup>(std::make_index_sequence<std::tuple_size_v<Tup>>{});
  static Word8* write(const Tup& t, Word8* p) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((p = Binary<std::tuple_element_t<I, Tup>>::write(std::get<I>(t), p)), ...);
      return p;
    }(std::make_index_sequence<std::tuple_size_v<Tup>>{});
  }
};
template <class Tup>
using TupleBoundOf = std::conditional_t<TupleBinary<Tup>::allBounded(), TupleBound<Tup>, NoBound>;
}  // namespace detail

// A pair: the first component, then the second.
template <IsBinary A, IsBinary B>
struct Binary<std::pair<A, B>> : detail::TupleBinary<std::pair<A, B>>,
                                  detail::TupleBoundOf<std::pair<A, B>> {
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<std::pair<A, B>>& out)
    requires(detail::InPlace<A> && detail::InPlace<B>)
  {
    const Word8* q = p;
    std::optional<A> a;
    std::optional<B> b;
    if (!Binary<A>::getInPlace(q, end, a) || !Binary<B>::getInPlace(q, end, b)) return false;
    out.emplace(std::move(*a), std::move(*b));
    p = q;
    return true;
  }
};

// Tuples of 2 to 10 components: the components one after the other.
template <IsBinary... Ts>
  requires(sizeof...(Ts) >= 2 && sizeof...(Ts) <= 10)
struct Binary<std::tuple<Ts...>> : detail::TupleBinary<std::tuple<Ts...>>,
                                    detail::TupleBoundOf<std::tuple<Ts...>> {
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<std::tuple<Ts...>>& out)
    requires(detail::InPlace<Ts> && ...)
  {
    const Word8* q = p;
    std::tuple<std::optional<Ts>...> parts;
    bool ok = std::apply(
        [&](auto&... o) {
          return (Binary<typename std::remove_cvref_t<decltype(o)>::value_type>::getInPlace(q, end,
                                                                                           o) &&
                  ...);
        },
        parts);
    if (!ok) return false;
    out.emplace(std::apply([](auto&... o) { return std::tuple<Ts...>(std::move(*o)...); }, parts));
    p = q;
    return true;
  }
};

// ---- Maybe and Either -----------------------------------------------------------------------------

namespace detail {
// The tag byte, from the chunk when it holds one.
inline Get<Word8> tagGet() { return data_binary_get::getWord8(); }
}  // namespace detail

namespace detail {
template <class A>
struct MaybeBound {
  static constexpr std::size_t maxBytes = 1 + Binary<A>::maxBytes;
  static Word8* write(const std::optional<A>& m, Word8* p) {
    if (!m) {
      *p = 0;
      return p + 1;
    }
    *p = 1;
    return Binary<A>::write(*m, p + 1);
  }
};
}  // namespace detail

// `Nothing`: 00; `Just x`: 01 then x. Any non-zero tag reads as `Just`.
template <IsBinary A>
struct Binary<std::optional<A>>
    : std::conditional_t<detail::BoundedForm<A>, detail::MaybeBound<A>, detail::NoBound> {
  static constexpr Int minBytes = 1;
  static Put put(const std::optional<A>& m) {
    if (!m) return data_binary_put::putWord8(0);
    return detail::fromBuilder(platform::appendBuilders(data_binary_builder::singleton(1),
                                                        data_binary_put::execPut(Binary<A>::put(*m))));
  }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<std::optional<A>>& out)
    requires detail::InPlace<A>
  {
    if (p == end) return false;
    if (*p == 0) {
      out.emplace(std::nullopt);
      ++p;
      return true;
    }
    const Word8* q = p + 1;
    std::optional<A> a;
    if (!Binary<A>::getInPlace(q, end, a)) return false;
    out.emplace(std::move(a));
    p = q;
    return true;
  }
  static Get<std::optional<A>> get() {
    return detail::cached<std::optional<A>>([] {
      Get<std::optional<A>> slow = data_binary_get_internal::bindG(detail::tagGet(), [](Word8 t) {
        if (t == 0) return data_binary_get_internal::pureG(std::optional<A>());
        return data_binary_get_internal::fmapG([](A a) { return std::optional<A>(std::move(a)); },
                                               Binary<A>::get());
      });
      if constexpr (detail::InPlace<A>) {
        return detail::withInPlace<std::optional<A>>(slow);
      } else {
        return slow;
      }
    });
  }
};

// `Left x`: 00 then x; `Right y`: 01 then y. Any non-zero tag reads as `Right`.
template <IsBinary L, IsBinary R>
struct Binary<platform::Either<L, R>> {
  using E = platform::Either<L, R>;
  static constexpr Int minBytes = 1;
  static Put put(const E& e) {
    if (e.isLeft())
      return detail::fromBuilder(platform::appendBuilders(
          data_binary_builder::singleton(0), data_binary_put::execPut(Binary<L>::put(e.fromLeft()))));
    return detail::fromBuilder(platform::appendBuilders(
        data_binary_builder::singleton(1), data_binary_put::execPut(Binary<R>::put(e.fromRight()))));
  }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<E>& out)
    requires(detail::InPlace<L> && detail::InPlace<R>)
  {
    if (p == end) return false;
    const Word8* q = p + 1;
    if (*p == 0) {
      std::optional<L> l;
      if (!Binary<L>::getInPlace(q, end, l)) return false;
      out.emplace(E::left(std::move(*l)));
    } else {
      std::optional<R> r;
      if (!Binary<R>::getInPlace(q, end, r)) return false;
      out.emplace(E::right(std::move(*r)));
    }
    p = q;
    return true;
  }
  static Get<E> get() {
    return detail::cached<E>([] {
      Get<E> slow = data_binary_get_internal::bindG(detail::tagGet(), [](Word8 t) {
        if (t == 0)
          return data_binary_get_internal::fmapG([](L l) { return E::left(std::move(l)); },
                                                 Binary<L>::get());
        return data_binary_get_internal::fmapG([](R r) { return E::right(std::move(r)); },
                                               Binary<R>::get());
      });
      if constexpr (detail::InPlace<L> && detail::InPlace<R>) {
        return detail::withInPlace<E>(slow);
      } else {
        return slow;
      }
    });
  }
};

// ---- Ordered maps and sets -------------------------------------------------------------------

namespace detail {
// The count, then each element's builder from project(element), in the container's order.
template <class C, class Project>
[[nodiscard]] Builder containerBuilder(const C& xs, Project project) {
  return platform::appendBuilders(countBuilder(static_cast<Int>(xs.size())),
                                  platform::concatBuilders(xs, std::move(project)));
}
}  // namespace detail

// The entries in ascending key order as a list of (key, value) pairs. The reader builds the map
// from the list as it comes, in linear time when the keys ascend; a stream that breaks the order
// still gives a valid map (each key once, its first entry kept).
template <IsBinary K, IsBinary V>
struct Binary<std::map<K, V>> {
  static constexpr Int minBytes = 8;
  static Put put(const std::map<K, V>& m) {
    return detail::fromBuilder(detail::containerBuilder(m, [](const std::pair<const K, V>& e) {
      return platform::appendBuilders(data_binary_put::execPut(Binary<K>::put(e.first)),
                                      data_binary_put::execPut(Binary<V>::put(e.second)));
    }));
  }
  static Get<std::map<K, V>> get() {
    return detail::cached<std::map<K, V>>([] {
      return data_binary_get_internal::fmapG(
          [](std::vector<std::pair<K, V>> xs) {
            std::map<K, V> m;
            for (auto& e : xs) m.emplace_hint(m.end(), std::move(e.first), std::move(e.second));
            return m;
          },
          getList<std::pair<K, V>>());
    });
  }
};

// The elements in ascending order as a list; read as the map is.
template <IsBinary A>
struct Binary<std::set<A>> {
  static constexpr Int minBytes = 8;
  static Put put(const std::set<A>& s) {
    return detail::fromBuilder(detail::containerBuilder(
        s, [](const A& x) { return data_binary_put::execPut(Binary<A>::put(x)); }));
  }
  static Get<std::set<A>> get() {
    return detail::cached<std::set<A>>([] {
      return data_binary_get_internal::fmapG(
          [](std::vector<A> xs) {
            std::set<A> out;
            for (auto& x : xs) out.emplace_hint(out.end(), std::move(x));
            return out;
          },
          getList<A>());
    });
  }
};

// ---- Integer and Natural --------------------------------------------------------------------------

// Small (-2^31 to 2^31 - 1): 00 then 4 bytes. Large: 01, the sign byte (01 positive, FF
// negative), the magnitude's byte count (8 bytes) and its bytes, least significant first.
// Any tag but 00 reads the large form; any sign byte but 01 reads as negative.
template <>
struct Binary<Integer> {
  static constexpr Int minBytes = 5;
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<Integer>& out);
  static Put put(const Integer& n);
  static Put putList(const std::vector<Integer>& xs);
  static Get<Integer> get();
};

// Small (below 2^64): 00 then 8 bytes. Large: 01, the byte count and the bytes, least
// significant first.
template <>
struct Binary<Natural> {
  static constexpr Int minBytes = 9;
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<Natural>& out);
  static Put put(const Natural& n);
  static Put putList(const std::vector<Natural>& xs);
  static Get<Natural> get();
};

namespace detail {
// The builder of n's form; the bytes of the small form stay in one buffer.
Builder integerBuilder(const Integer& n);
Builder naturalBuilder(const Natural& n);
}  // namespace detail

}  // namespace data_binary_class

#include "Data/Binary/detail/numbers.hpp"
#include "Data/Binary/detail/wrappers.hpp"
#include "Data/Binary/detail/containers.hpp"
#include "Data/Binary/Generic.hpp"
#include "Data/Binary/detail/typereps.hpp"
