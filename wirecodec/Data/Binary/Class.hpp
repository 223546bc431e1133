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
//   namespace dbc = foundry::data_binary_class;
//   namespace platform = foundry::platform;
//   namespace dbg = foundry::data_binary_get;
//   namespace dbp = foundry::data_binary_put;
//   auto bytes = dbp::runPut(dbc::put(std::pair<platform::Int, bool>{1, true}));
//   // 00 00 00 00 00 00 00 01 01
//   auto zeros = platform::LazyByteString::fromString(std::string(8, '\0'));   // a count of 0
//   dbg::runGet(dbc::get<std::vector<platform::Int>>(), zeros);   // {}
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

#include <algorithm>
#include <atomic>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <limits>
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

namespace foundry::data_binary_class {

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

// A form of exactly `fixedBytes` bytes that any such bytes read (`readFixed(p)`), written by the
// bounded writer: lists of it are read over whole chunks at once.
template <class T>
concept FixedForm = BoundedForm<T> && requires(const Word8* p) {
  { Binary<T>::fixedBytes } -> std::convertible_to<std::size_t>;
  { Binary<T>::readFixed(p) } -> std::same_as<T>;
};

// A form whose values tell, cheaply, a bound of their size (`maxBytesOf(x)`), stored straight
// into a buffer by `write`: a fixed form, a string, and tuples of such forms. Lists, maps and sets
// of them are written when their writer is made, in one pass into buffers of their own, instead
// of keeping a copy of the container and a builder per element.
template <class T>
concept SizedForm = FixedForm<T> || requires(const T& x, Word8* p) {
  { Binary<T>::maxBytesOf(x) } -> std::convertible_to<std::size_t>;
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

// ---- Writers of sized forms ----

// A bound of the size of x's form.
template <class T>
std::size_t maxBytesOf(const T& x) {
  if constexpr (FixedForm<T>) {
    (void)x;
    return Binary<T>::fixedBytes;
  } else {
    return Binary<T>::maxBytesOf(x);
  }
}

// Output written now into buffers of its own, for a writer of many values: each value is stored
// where the bound of its size fits, in buffers of 32 KiB (or one of a value's size if larger),
// and the filled buffers become the writer's output, inserted as chunks (`putLazyByteString`).
class EagerOutput {
 public:
  // The first buffer holds `first` bytes (at most 32 KiB are taken): an estimate of the whole.
  explicit EagerOutput(std::size_t first) noexcept : first_(first) {}
  // Room for a value of at most n bytes; store it from the position returned, then `advance`.
  Word8* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - next_) < n) grow(n);
    return next_;
  }
  void advance(Word8* to) noexcept { next_ = to; }
  // Nothing more is written: the output as a writer.
  [[nodiscard]] Put finish() &&;

 private:
  void grow(std::size_t n);
  std::size_t first_;
  std::vector<ByteString> chunks_;
  std::shared_ptr<Word8> buffer_;
  Word8* start_ = nullptr;
  Word8* next_ = nullptr;
  Word8* end_ = nullptr;
};

// The count, then the elements of a container of a sized form, written now.
template <class T, class C>
Put sizedElementsPut(const C& xs) {
  if constexpr (FixedForm<T>) {
    std::size_t size = 8 + xs.size() * Binary<T>::fixedBytes;
    EagerOutput out(size);
    Word8* p = out.room(size);
    p = storeBE(static_cast<Word64>(xs.size()), p);
    for (const auto& x : xs) p = Binary<T>::write(x, p);
    out.advance(p);
    return std::move(out).finish();
  } else {
    EagerOutput out(8 + 16 * xs.size());
    out.advance(storeBE(static_cast<Word64>(xs.size()), out.room(8)));
    for (const auto& x : xs) out.advance(Binary<T>::write(x, out.room(maxBytesOf<T>(x))));
    return std::move(out).finish();
  }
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

// Where the elements of a list go as they are read: a vector, or a container built from the
// stream in one pass. `add` takes one element, `addFixed` k elements of a fixed form stored one
// after another.
template <class T>
struct VectorSink {
  using Value = std::vector<T>;
  Value out;
  void reserve(std::size_t n) { out.reserve(n); }
  // Room for `more` further elements (of `left` still to come): grown eightfold at least, so that
  // a long list read over many chunks moves its elements a few times, not once a doubling.
  void reserveMore(std::size_t more, std::size_t left) {
    std::size_t size = out.size();
    if (out.capacity() - size >= more) return;
    out.reserve(size + std::min(left, std::max(more, 8 * out.capacity())));
  }
  void add(T&& x) { out.push_back(std::move(x)); }
  void add(const T& x) { out.push_back(x); }
  void addFixed(const Word8* p, std::size_t k);
  Value finish() && { return std::move(out); }
};

// A map built from its entries as they come: hinted insertion at the end, linear when the keys
// ascend; a broken order still gives a valid map, the first entry of a repeated key kept.
template <class K, class V>
struct MapSink {
  using Value = std::map<K, V>;
  Value out;
  void reserve(std::size_t) {}
  void reserveMore(std::size_t, std::size_t) {}
  void add(std::pair<K, V>&& e) {
    out.emplace_hint(out.end(), std::move(e.first), std::move(e.second));
  }
  void add(const std::pair<K, V>& e) { out.emplace_hint(out.end(), e.first, e.second); }
  void addFixed(const Word8* p, std::size_t k);
  Value finish() && { return std::move(out); }
};

// A set, built as the map is.
template <class A>
struct SetSink {
  using Value = std::set<A>;
  Value out;
  void reserve(std::size_t) {}
  void reserveMore(std::size_t, std::size_t) {}
  void add(A&& x) { out.emplace_hint(out.end(), std::move(x)); }
  void add(const A& x) { out.emplace_hint(out.end(), x); }
  void addFixed(const Word8* p, std::size_t k);
  Value finish() && { return std::move(out); }
};

// How the elements of a list read so far came: runs read in place (the bytes they were read
// from) and elements read across chunks (their values), newest last. The states of a suspended
// decoder share it (a `Partial` may be resumed more than once), so that a state whose elements
// another run has taken over can rebuild them.
template <class T>
struct ReadLog {
  ReadLog(ByteString b, std::size_t k, std::optional<T> v, std::shared_ptr<const ReadLog> p)
      : bytes(std::move(b)), count(k), value(std::move(v)), prev(std::move(p)) {}
  ~ReadLog() { platform::releaseIteratively(std::move(prev)); }
  ByteString bytes;  // a run of count elements read in place
  std::size_t count;
  std::optional<T> value;  // or one element read across chunks
  std::shared_ptr<const ReadLog> prev;
};

// The elements read so far, in the sink that will hold the list. One run owns it at a time: a
// suspended state may go on with it only when nothing has gone on from it since (`tip` still
// holds the number of elements the state has seen); any other state rebuilds its own from the
// log. Its owner extends it in place, so a list read across chunks is built once, never copied.
template <class Sink>
struct Accumulator {
  static constexpr std::size_t kBusy = ~std::size_t{0};
  Sink sink;
  std::size_t size = 0;  // elements added (the owner's count)
  std::atomic<std::size_t> tip{kBusy};
  // Takes ownership for a state that has seen `seen` elements; false when another run has it or
  // has gone on from there.
  bool claim(std::size_t seen) noexcept {
    return tip.compare_exchange_strong(seen, kBusy, std::memory_order_acq_rel);
  }
  // Gives ownership up, to the state that has seen every element added.
  void release() noexcept { tip.store(size, std::memory_order_release); }
};

// A fresh accumulator holding the elements the log records, read again from their bytes.
template <class T, class Sink>
std::shared_ptr<Accumulator<Sink>> rebuild(const Get<T>& elem,
                                           const std::shared_ptr<const ReadLog<T>>& log) {
  auto acc = std::make_shared<Accumulator<Sink>>();
  std::vector<const ReadLog<T>*> entries;
  std::size_t total = 0;
  for (const ReadLog<T>* e = log.get(); e; e = e->prev.get()) {
    entries.push_back(e);
    total += e->value ? 1 : e->count;
  }
  acc->sink.reserve(total);
  std::optional<T> v;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const ReadLog<T>& e = **it;
    if (e.value) {
      acc->sink.add(*e.value);
      continue;
    }
    if constexpr (InPlace<T>) {
      const Word8* p = e.bytes.data();
      const Word8* const end = p + e.bytes.size();
      for (std::size_t i = 0; i < e.count; ++i) {
        bool ok = Binary<T>::getInPlace(p, end, v);
        FOUNDRY_ASSERT(ok);
        acc->sink.add(std::move(*v));
        v.reset();
      }
    } else {
      ByteString in = e.bytes;
      for (std::size_t i = 0; i < e.count; ++i) {
        bool ok = elem.node()->readInPlace(in, v);
        FOUNDRY_ASSERT(ok);
        acc->sink.add(std::move(*v));
        v.reset();
      }
    }
  }
  acc->size = total;
  return acc;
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

// n elements (valid count) with the element reader elem into acc (owned by this run; null to
// start one), whose elements log records.
template <class T, class Sink = VectorSink<T>>
Result listBody(const Get<T>& elem, ByteString in, Int64 n,
                std::shared_ptr<Accumulator<Sink>> acc, std::shared_ptr<const ReadLog<T>> log,
                const Kont<typename Sink::Value>& ks) {
  using V = typename Sink::Value;
  if (!acc) {
    acc = std::make_shared<Accumulator<Sink>>();
    acc->sink.reserve(reserveFor<T>(n, in.length()));
  } else {
    acc->sink.reserveMore(reserveFor<T>(n, in.length()), static_cast<std::size_t>(n));
  }
  Sink& sink = acc->sink;
  const Word8* const first = in.data();  // where the elements read in place begin
  std::size_t read = 0;
  while (n > 0) {
    if constexpr (InPlace<T>) {
      // Whole runs from the current chunk, without a call per element.
      const Word8* p = in.data();
      const Word8* const start = p;
      const Word8* const end = p + in.length();
      std::optional<T> v;
      while (n > 0 && Binary<T>::getInPlace(p, end, v)) {
        sink.add(std::move(*v));
        v.reset();
        ++read;
        --n;
      }
      in.unsafeDropInPlace(static_cast<std::size_t>(p - start));
      if (n == 0) break;
    } else {
      std::optional<T> v;
      if (elem.node()->readInPlace(in, v)) {
        sink.add(std::move(*v));
        ++read;
        --n;
        continue;
      }
    }
    // The element needs the general path: the run so far joins the log, and the accumulator is
    // left for whichever state goes on first.
    acc->size += read;
    if (read != 0) {
      log = std::make_shared<const ReadLog<T>>(
          ByteString(in.owner(), first, static_cast<std::size_t>(in.data() - first)), read,
          std::nullopt, std::move(log));
    }
    std::size_t seen = acc->size;
    acc->release();
    auto step = [elem, n, acc, log, seen](ByteString i, T x, const Kont<V>& outer) {
      std::shared_ptr<Accumulator<Sink>> mine =
          acc->claim(seen) ? acc : rebuild<T, Sink>(elem, log);
      auto more = std::make_shared<const ReadLog<T>>(ByteString(), 0, x, log);
      mine->sink.add(std::move(x));
      ++mine->size;
      return listBody<T, Sink>(elem, std::move(i), n - 1, std::move(mine), std::move(more), outer);
    };
    auto kk = data_binary_get_internal::detail::localKont<V, T>(step, ks, nullptr);
    return elem.run(std::move(in), kk);
  }
  // Finished: the list leaves the accumulator, which this run never gives up, so that no state
  // can claim it any more.
  return ks(std::move(in), std::move(sink).finish());
}

// The count, then the elements, as a value of the sink; the general list reader.
template <class T, class Sink = VectorSink<T>>
struct ListGet : Get<typename Sink::Value>::Impl {
  using V = typename Sink::Value;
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
    Sink sink;
    sink.reserve(reserveFor<T>(n, static_cast<std::size_t>(end - q)));
    std::optional<T> v;
    for (Int64 i = 0; i < n; ++i) {
      if (!Binary<T>::getInPlace(q, end, v)) return false;
      sink.add(std::move(*v));
      v.reset();
    }
    out.emplace(std::move(sink).finish());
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
    return listBody<T, Sink>(elem, std::move(in), n, nullptr, nullptr, ks);
  }
  Get<T> elem;
};

// The list reader of a fixed form: its bytes are gathered, chunks kept as they arrive (nothing
// is read until all are there, so a suspended state holds no element), then read in one pass
// over whole chunks into the sink. Input is asked for at the same points as element by element;
// at the end of input the element reader itself reads what is left of the last element, so the
// failure and its position are those of the element's own reader.
template <class T, class Sink>
struct FixedListGet : Get<typename Sink::Value>::Impl {
  using V = typename Sink::Value;
  static constexpr std::size_t kWidth = Binary<T>::fixedBytes;
  static_assert(kWidth > 0, "a fixed form has bytes");
  explicit FixedListGet(Get<T> e) : elem(std::move(e)) {}

  // n elements from contiguous bytes at p (which hold them all) into the sink's value.
  static V readFrom(const Word8* p, std::size_t n) {
    Sink sink;
    sink.reserve(n);
    sink.addFixed(p, n);
    return std::move(sink).finish();
  }
  // The elements of the chunks, whose lengths add up to a whole number of elements.
  static V readChunks(const std::vector<ByteString>& chunks, std::size_t n) {
    Sink sink;
    sink.reserve(n);
    Word8 part[kWidth];
    std::size_t have = 0;  // bytes of an element begun in an earlier chunk
    for (const ByteString& c : chunks) {
      const Word8* p = c.data();
      std::size_t left = c.size();
      if (have != 0) {
        std::size_t take = std::min(kWidth - have, left);
        std::memcpy(part + have, p, take);
        have += take;
        p += take;
        left -= take;
        if (have < kWidth) continue;
        sink.addFixed(part, 1);
        have = 0;
      }
      std::size_t whole = left / kWidth;
      sink.addFixed(p, whole);
      p += whole * kWidth;
      left -= whole * kWidth;
      std::memcpy(part, p, left);
      have = left;
    }
    FOUNDRY_ASSERT(have == 0);
    return std::move(sink).finish();
  }

  bool readInPlace(ByteString& in, std::optional<V>& out) const override {
    const Word8* p = in.data();
    const Word8* const start = p;
    if (!readAll(p, p + in.length(), out)) return false;
    in.unsafeDropInPlace(static_cast<std::size_t>(p - start));
    return true;
  }
  static bool readAll(const Word8*& p, const Word8* end, std::optional<V>& out) {
    if (end - p < 8) return false;
    Int64 n = loadBE<Int64>(p);
    if (n < 0 || static_cast<Word64>(n) > static_cast<std::size_t>(end - p - 8) / kWidth)
      return false;
    out.emplace(readFrom(p + 8, static_cast<std::size_t>(n)));
    p += 8 + static_cast<std::size_t>(n) * kWidth;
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
    if (n < 0) return Result::Fail(std::move(in), kNegativeCount);
    auto count = static_cast<Word64>(n);
    if (count <= in.size() / kWidth) {
      V v = readFrom(in.data(), static_cast<std::size_t>(count));
      in.unsafeDropInPlace(static_cast<std::size_t>(count) * kWidth);
      return ks(std::move(in), std::move(v));
    }
    // A count no input can reach still waits for input, and fails at its end as it would.
    constexpr auto most = static_cast<Word64>(std::numeric_limits<Int64>::max());
    Int64 want = count > most / kWidth ? std::numeric_limits<Int64>::max()
                                       : static_cast<Int64>(count * kWidth);
    Get<T> e = elem;
    Get<V> gather = data_binary_get_internal::withInputChunks(
        want, data_binary_get::consumeBytes,
        [count](const std::vector<ByteString>& chunks) {
          return readChunks(chunks, static_cast<std::size_t>(count));
        },
        [e](const std::vector<ByteString>& chunks) { return lastElement(e, chunks); });
    return gather.run(std::move(in), ks);
  }
  // At the end of input: the element reader run on what is left of the last element, fed the
  // end of input, gives its own failure.
  static Get<V> lastElement(const Get<T>& e, const std::vector<ByteString>& chunks) {
    std::size_t total = 0;
    for (const ByteString& c : chunks) total += c.size();
    ByteString rest = data_binary_get_internal::joinChunks(chunks).drop(
        static_cast<Int>(total - total % kWidth));
    return Get<V>([e, rest](ByteString, const Kont<V>&) -> Result {
      auto never = data_binary_get_internal::makeKont<T>([](ByteString, T) -> Result {
        FOUNDRY_UNREACHABLE("a fixed form read from fewer bytes than its width");
      });
      Result r = data_binary_get_internal::detail::resolve(e.run(rest, *never));
      while (r.isPartial()) {
        Result next = data_binary_get_internal::detail::resolve(r.partial().k(std::nullopt));
        r = std::move(next);
      }
      return r;
    });
  }
  Get<T> elem;
};

template <class T>
void VectorSink<T>::addFixed(const Word8* p, std::size_t k) {
  constexpr std::size_t w = Binary<T>::fixedBytes;
  if constexpr (std::is_default_constructible_v<T> && std::is_trivially_copyable_v<T>) {
    std::size_t at = out.size();
    out.resize(at + k);
    T* dst = out.data() + at;
    for (std::size_t i = 0; i < k; ++i) dst[i] = Binary<T>::readFixed(p + i * w);
  } else {
    for (std::size_t i = 0; i < k; ++i) out.push_back(Binary<T>::readFixed(p + i * w));
  }
}
template <class K, class V>
void MapSink<K, V>::addFixed(const Word8* p, std::size_t k) {
  constexpr std::size_t w = Binary<std::pair<K, V>>::fixedBytes;
  for (std::size_t i = 0; i < k; ++i) add(Binary<std::pair<K, V>>::readFixed(p + i * w));
}
template <class A>
void SetSink<A>::addFixed(const Word8* p, std::size_t k) {
  constexpr std::size_t w = Binary<A>::fixedBytes;
  for (std::size_t i = 0; i < k; ++i) add(Binary<A>::readFixed(p + i * w));
}

// The reader of a list of T into the sink: whole chunks at once for a fixed form.
template <class T, class Sink>
Get<typename Sink::Value> sinkListGet(Get<T> elem) {
  using V = typename Sink::Value;
  if constexpr (FixedForm<T>) {
    return Get<V>::template make<FixedListGet<T, Sink>>(std::move(elem));
  } else {
    return Get<V>::template make<ListGet<T, Sink>>(std::move(elem));
  }
}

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
  return detail::cached<std::vector<T>>(
      [] { return detail::sinkListGet<T, detail::VectorSink<T>>(Binary<T>::get()); });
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
  } else if constexpr (detail::SizedForm<T>) {
    return detail::sizedElementsPut<T>(xs);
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
  static constexpr std::size_t fixedBytes = sizeof(U);
  static Word8* write(U x, Word8* p) noexcept { return storeBE(x, p); }
  static U readFixed(const Word8* p) noexcept { return loadBE<U>(p); }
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
  static Put put(const platform::Void&) { FOUNDRY_UNREACHABLE("a value of Void"); }
  static Get<platform::Void> get() { return data_binary_get_internal::emptyG<platform::Void>(); }
};

// ---- Strings and lists ------------------------------------------------------------------------

// A character string: the count of characters, then their UTF-8 bytes.
template <>
struct Binary<String> {
  static constexpr Int minBytes = 8;
  static std::size_t maxBytesOf(const String& s) noexcept { return 8 + 4 * s.size(); }
  static Word8* write(const String& s, Word8* p) noexcept {
    p = detail::storeBE(static_cast<Word64>(s.size()), p);
    for (Char c : s) p = detail::storeUtf8(c, p);
    return p;
  }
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
    if constexpr (detail::FixedForm<T>) {
      return detail::FixedListGet<T, detail::VectorSink<T>>::readAll(p, end, out);
    } else {
      return detail::ListGet<T>::readAll(p, end, out);
    }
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

struct NoFixed {};
// The components of a tuple whose components are all fixed forms, read at their offsets.
template <class Tup>
struct TupleFixed {
  static constexpr std::size_t fixedBytes = TupleBound<Tup>::maxBytes;
  static Tup readFixed(const Word8* p) {
    // A braced list is evaluated in order: each component reads after the one before.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return Tup{next<std::tuple_element_t<I, Tup>>(p)...};
    }(std::make_index_sequence<std::tuple_size_v<Tup>>{});
  }
  template <class E>
  static E next(const Word8*& p) {
    E e = Binary<E>::readFixed(p);
    p += Binary<E>::fixedBytes;
    return e;
  }
};
template <class Tup>
constexpr bool allFixed() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return (FixedForm<std::tuple_element_t<I, Tup>> && ...);
  }(std::make_index_sequence<std::tuple_size_v<Tup>>{});
}
template <class Tup>
using TupleFixedOf = std::conditional_t<allFixed<Tup>(), TupleFixed<Tup>, NoFixed>;

struct NoSized {};
// The components of a tuple of sized forms (not all bounded), sized and stored in order.
template <class Tup>
struct TupleSized {
  static std::size_t maxBytesOf(const Tup& t) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (std::size_t{0} + ... +
              detail::maxBytesOf<std::tuple_element_t<I, Tup>>(std::get<I>(t)));
    }(std::make_index_sequence<std::tuple_size_v<Tup>>{});
  }
  static Word8* write(const Tup& t, Word8* p) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((p = Binary<std::tuple_element_t<I, Tup>>::write(std::get<I>(t), p)), ...);
      return p;
    }(std::make_index_sequence<std::tuple_size_v<Tup>>{});
  }
};
template <class Tup>
constexpr bool allSized() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return (SizedForm<std::tuple_element_t<I, Tup>> && ...);
  }(std::make_index_sequence<std::tuple_size_v<Tup>>{});
}
template <class Tup>
using TupleSizedOf =
    std::conditional_t<allSized<Tup>() && !TupleBinary<Tup>::allBounded(), TupleSized<Tup>, NoSized>;
}  // namespace detail

// A pair: the first component, then the second.
template <IsBinary A, IsBinary B>
struct Binary<std::pair<A, B>> : detail::TupleBinary<std::pair<A, B>>,
                                  detail::TupleBoundOf<std::pair<A, B>>,
                                  detail::TupleFixedOf<std::pair<A, B>>,
                                  detail::TupleSizedOf<std::pair<A, B>> {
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
                                    detail::TupleBoundOf<std::tuple<Ts...>>,
                                    detail::TupleFixedOf<std::tuple<Ts...>>,
                                    detail::TupleSizedOf<std::tuple<Ts...>> {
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
    if constexpr (detail::SizedForm<K> && detail::SizedForm<V>) {
      detail::EagerOutput out(8 + 16 * m.size());
      out.advance(detail::storeBE(static_cast<Word64>(m.size()), out.room(8)));
      for (const auto& [k, v] : m) {
        Word8* p = out.room(detail::maxBytesOf<K>(k) + detail::maxBytesOf<V>(v));
        out.advance(Binary<V>::write(v, Binary<K>::write(k, p)));
      }
      return std::move(out).finish();
    }
    return detail::fromBuilder(detail::containerBuilder(m, [](const std::pair<const K, V>& e) {
      return platform::appendBuilders(data_binary_put::execPut(Binary<K>::put(e.first)),
                                      data_binary_put::execPut(Binary<V>::put(e.second)));
    }));
  }
  static Get<std::map<K, V>> get() {
    return detail::cached<std::map<K, V>>([] {
      return detail::sinkListGet<std::pair<K, V>, detail::MapSink<K, V>>(
          Binary<std::pair<K, V>>::get());
    });
  }
};

// The elements in ascending order as a list; read as the map is.
template <IsBinary A>
struct Binary<std::set<A>> {
  static constexpr Int minBytes = 8;
  static Put put(const std::set<A>& s) {
    if constexpr (detail::SizedForm<A>) return detail::sizedElementsPut<A>(s);
    return detail::fromBuilder(detail::containerBuilder(
        s, [](const A& x) { return data_binary_put::execPut(Binary<A>::put(x)); }));
  }
  static Get<std::set<A>> get() {
    return detail::cached<std::set<A>>(
        [] { return detail::sinkListGet<A, detail::SetSink<A>>(Binary<A>::get()); });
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

}  // namespace foundry::data_binary_class

#include "Data/Binary/detail/numbers.hpp"
#include "Data/Binary/detail/wrappers.hpp"
#include "Data/Binary/detail/containers.hpp"
#include "Data/Binary/Generic.hpp"
#include "Data/Binary/detail/typereps.hpp"
