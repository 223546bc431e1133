// platform/bytes/bytestring.hpp
//
// Byte strings. `ByteString` is a strict view (shared immutable storage, offset, length): taking,
// dropping and splitting make new views on the same storage and copy nothing. `LazyByteString` is
// a sequence of non-empty strict chunks produced on demand. `ShortByteString` is a compact
// immutable array, shared when copied, filled in place when built.
//
//   namespace platform = foundry::platform;
//   auto b = platform::ByteString::fromString("hello");
//   auto t = b.drop(1).take(3);                  // "ell", same storage as b, offset 1
//   t.sameStorage(b);                            // true
//   auto l = platform::LazyByteString::fromChunks({b, t});
//   l.length();                                  // 8
//   l.toStrict() == platform::ByteString::fromString("helloell");   // true
//
// Thread-safety: values are immutable and may be shared; a lazy byte string's chunks are produced
// at most once, by whichever thread first needs them.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

// The program error of an operation that needs a non-empty container: an `ErrorCall` with the
// text "<function>: empty <container>" ("tail: empty ByteString") and the given call stack.
[[noreturn]] void errorEmpty(std::u32string_view function, std::u32string_view container,
                             const CallStack& callStack = {});

// The error of an integer made a byte out of range: an `ErrorCall` with the text
// "toEnum{Word8}: tag (<v>) is outside of bounds (0,255)".
[[noreturn]] void errorByteOutOfRange(Int64 v);

// The byte of value v; raises `errorByteOutOfRange(v)` when v is not in 0..255.
[[nodiscard]] inline Word8 toWord8(Int64 v) {
  if (v < 0 || v > 255) errorByteOutOfRange(v);
  return static_cast<Word8>(v);
}

class ByteString {
 public:
  // The empty byte string.
  ByteString() noexcept = default;
  // A view of n bytes at p, kept alive by `storage` (whose get() is the start of the storage).
  ByteString(std::shared_ptr<const Word8> storage, const Word8* p, std::size_t n) noexcept
      : storage_(std::move(storage)), ptr_(p), len_(n) {}

  // New storage of n bytes, filled by fill(Word8* p) before the value becomes immutable.
  template <class F>
  static ByteString create(std::size_t n, F&& fill) {
    if (n == 0) return {};
    auto buf = allocate(n);
    fill(buf.get());
    const Word8* p = buf.get();
    return ByteString(std::shared_ptr<const Word8>(std::move(buf)), p, n);
  }
  // New storage of n bytes, filled by fill(Word8* p) which returns how many it wrote (<= n).
  template <class F>
  static ByteString createAndTrim(std::size_t n, F&& fill) {
    if (n == 0) return {};
    auto buf = allocate(n);
    std::size_t used = fill(buf.get());
    const Word8* p = buf.get();
    return ByteString(std::shared_ptr<const Word8>(std::move(buf)), p, used);
  }
  // A copy of n bytes at p.
  static ByteString copy(const void* p, std::size_t n);
  static ByteString fromString(std::string_view s) { return copy(s.data(), s.size()); }
  static ByteString pack(std::initializer_list<Word8> bytes) {
    return copy(bytes.begin(), bytes.size());
  }
  static ByteString pack(const std::vector<Word8>& bytes) {
    return copy(bytes.data(), bytes.size());
  }
  // Uninitialised storage of n bytes, 16-byte aligned.
  static std::shared_ptr<Word8> allocate(std::size_t n);

  [[nodiscard]] const Word8* data() const noexcept { return ptr_; }
  [[nodiscard]] std::size_t size() const noexcept { return len_; }
  [[nodiscard]] Int length() const noexcept { return static_cast<Int>(len_); }
  [[nodiscard]] bool empty() const noexcept { return len_ == 0; }
  [[nodiscard]] Word8 operator[](std::size_t i) const noexcept { return ptr_[i]; }
  [[nodiscard]] const Word8* begin() const noexcept { return ptr_; }
  [[nodiscard]] const Word8* end() const noexcept { return ptr_ + len_; }
  [[nodiscard]] std::string_view view() const noexcept {
    return {reinterpret_cast<const char*>(ptr_), len_};
  }
  [[nodiscard]] std::string toString() const { return std::string(view()); }
  [[nodiscard]] std::vector<Word8> unpack() const { return {begin(), end()}; }

  // Views on the same storage; counts are clamped to [0, size()].
  [[nodiscard]] ByteString take(Int n) const noexcept {
    return ByteString(storage_, ptr_, clamp(n));
  }
  [[nodiscard]] ByteString drop(Int n) const noexcept {
    std::size_t k = clamp(n);
    return ByteString(storage_, ptr_ + k, len_ - k);
  }
  [[nodiscard]] std::pair<ByteString, ByteString> splitAt(Int n) const noexcept {
    return {take(n), drop(n)};
  }
  // The position of the first byte equal to b, or nothing.
  [[nodiscard]] std::optional<Int> elemIndex(Word8 b) const noexcept {
    if (len_ == 0) return std::nullopt;
    const void* hit = std::memchr(ptr_, b, len_);
    if (!hit) return std::nullopt;
    return static_cast<Int>(static_cast<const Word8*>(hit) - ptr_);
  }
  // The view from the second byte on; raises `errorEmpty(U"tail", U"ByteString")` when empty.
  [[nodiscard]] ByteString tail() const;
  // Consumes n bytes in place (n <= size()); the hot path of readers.
  void unsafeDropInPlace(std::size_t n) noexcept {
    ptr_ += n;
    len_ -= n;
  }
  // Views the n bytes at p of the same storage instead, in place (they lie within it); the hot
  // path of cutters that hold a view of their own.
  void unsafeSetView(const Word8* p, std::size_t n) noexcept {
    ptr_ = p;
    len_ = n;
  }

  // The chunks joined into one new byte string; a single non-empty chunk (after leaving out
  // empty ones) is returned itself.
  static ByteString concat(const std::vector<ByteString>& chunks);
  friend ByteString operator+(const ByteString& a, const ByteString& b);

  // The storage this view is on and its offset there, so tests can see sharing.
  [[nodiscard]] const void* storage() const noexcept { return storage_.get(); }
  [[nodiscard]] std::size_t offset() const noexcept {
    return storage_ ? static_cast<std::size_t>(ptr_ - storage_.get()) : 0;
  }
  [[nodiscard]] bool sameStorage(const ByteString& other) const noexcept {
    return storage_ && storage_ == other.storage_;
  }
  [[nodiscard]] const std::shared_ptr<const Word8>& owner() const noexcept { return storage_; }

  friend bool operator==(const ByteString& a, const ByteString& b) noexcept {
    return a.len_ == b.len_ && (a.len_ == 0 || std::memcmp(a.ptr_, b.ptr_, a.len_) == 0);
  }
  friend std::strong_ordering operator<=>(const ByteString& a, const ByteString& b) noexcept;

 private:
  std::size_t clamp(Int n) const noexcept {
    return n <= 0 ? 0 : static_cast<std::size_t>(n) > len_ ? len_ : static_cast<std::size_t>(n);
  }
  std::shared_ptr<const Word8> storage_;
  const Word8* ptr_ = nullptr;
  std::size_t len_ = 0;
};

// Shown as a string literal of its bytes taken as characters.
template <>
struct Show<ByteString> {
  static void showsPrec(int, const ByteString& b, String& out) {
    showStringLiteral(String(b.begin(), b.end()), out);
  }
};

class LazyByteString;
struct LazyChunks;

class LazyByteString {
 public:
  // The empty lazy byte string.
  LazyByteString() noexcept = default;
  // c followed by rest; an empty c gives rest itself.
  static LazyByteString chunk(ByteString c, LazyByteString rest) {
    if (c.empty()) return rest;
    if (rest.isEmpty()) return LazyByteString(std::move(c));
    return chunkNode(std::move(c), std::move(rest));
  }
  // A lazy byte string computed by `thunk` when first examined. A thunk that examines the string
  // it is computing raises ErrorCall "LazyByteString: a chunk depends on itself" there. The thunk
  // runs on the growing stack (strings whose thunks read one another nest as deep as they are
  // chained), and its string lives while it runs, whoever drops the last handle meanwhile. A
  // thread that finds the thunk running on another waits at an interruptible point.
  static LazyByteString deferred(std::function<LazyByteString()> thunk);
  // The chunks in order, empty ones left out; shares their storage.
  static LazyByteString fromChunks(const std::vector<ByteString>& chunks);
  static LazyByteString fromStrict(ByteString b) {
    return b.empty() ? LazyByteString() : LazyByteString(std::move(b));
  }
  static LazyByteString fromString(std::string_view s) {
    return fromStrict(ByteString::fromString(s));
  }

  // The first chunk and the rest, or nothing when empty; produces the first chunk if needed.
  [[nodiscard]] std::optional<std::pair<ByteString, LazyByteString>> uncons() const {
    if (!node_) {
      if (one_.empty()) return std::nullopt;
      return std::pair{one_, LazyByteString()};
    }
    return unconsNode();
  }
  [[nodiscard]] bool null() const { return !node_ ? one_.empty() : !unconsNode(); }
  // Every chunk, produced now.
  [[nodiscard]] std::vector<ByteString> toChunks() const;
  [[nodiscard]] ByteString toStrict() const { return ByteString::concat(toChunks()); }
  [[nodiscard]] Int length() const;

  // The first n bytes, each chunk produced as the result is consumed; a cut at the end of a
  // chunk leaves the chunks after it unproduced. n <= 0 gives the empty string.
  [[nodiscard]] LazyByteString take(Int64 n) const;
  // All but the first n bytes; when first examined, the result produces the chunks up to the cut
  // and no further (a cut at the end of a chunk leaves the next one unproduced). n <= 0 gives
  // the string itself.
  [[nodiscard]] LazyByteString drop(Int64 n) const;
  // The first n bytes and the rest, cut by one walk to the cut that is made when either part is
  // first examined and serves both; it produces no chunk past the cut.
  [[nodiscard]] std::pair<LazyByteString, LazyByteString> splitAt(Int64 n) const;
  // The position of the first byte equal to b, searching chunk by chunk (producing chunks up to
  // the one that holds it, or all of them), or nothing.
  [[nodiscard]] std::optional<Int64> elemIndex(Word8 b) const;
  // The same chunks without the first byte: a first chunk of one byte is dropped (the rest is
  // not produced), a longer one loses its first byte. Raises
  // `errorEmpty(U"tail", U"LazyByteString")` when empty.
  [[nodiscard]] LazyByteString tail() const;
  // The bytes of a range, in order. A contiguous sized range is copied into one chunk now; any
  // other input range is read as the result is consumed, into chunks of 32, 64, ... 32768 bytes.
  // The result reads from `bytes` (an lvalue container is referenced, not copied, and must
  // outlive it).
  template <std::ranges::input_range R>
  static LazyByteString pack(R&& bytes);
  static LazyByteString pack(std::initializer_list<Word8> bytes) {
    return fromStrict(ByteString::pack(bytes));
  }

  // a followed by b; b is examined only when a is exhausted.
  friend LazyByteString append(const LazyByteString& a, const LazyByteString& b);
  friend LazyByteString operator+(const LazyByteString& a, const LazyByteString& b) {
    return append(a, b);
  }

  // The chunks as a range, each produced as the walk reaches it; the string must outlive it.
  [[nodiscard]] LazyChunks chunks() const;
  // The one chunk of a string of exactly one chunk held without a node (as `chunk(c, {})` and
  // `fromStrict` make it), or null.
  [[nodiscard]] const ByteString* single() const noexcept {
    return !node_ && !one_.empty() ? &one_ : nullptr;
  }
  // For a cutter that holds a string of its own, shared with no one: when the string is held
  // without a node on the storage of `on` (or was, and is now empty), it becomes the n bytes at p
  // of that storage, in place, and true is answered; otherwise nothing changes.
  bool unsafeRecut(const ByteString& on, const Word8* p, std::size_t n) noexcept {
    if (node_ || !one_.sameStorage(on)) return false;
    one_.unsafeSetView(p, n);
    return true;
  }

  friend bool operator==(const LazyByteString& a, const LazyByteString& b);
  friend std::strong_ordering operator<=>(const LazyByteString& a, const LazyByteString& b);

 private:
  struct Node;  // a counted node (bytestring.cpp)
  explicit LazyByteString(Ref<Counted> n) noexcept : node_(std::move(n)) {}
  explicit LazyByteString(ByteString one) noexcept : one_(std::move(one)) {}
  [[nodiscard]] const Node* node() const noexcept;
  [[nodiscard]] bool isEmpty() const noexcept { return !node_ && one_.empty(); }
  [[nodiscard]] std::optional<std::pair<ByteString, LazyByteString>> unconsNode() const;
  static LazyByteString chunkNode(ByteString c, LazyByteString rest);
  friend class LazyChunkIterator;
  // The first chunk of s, produced now, and the string after it (in `next`; null after a chunk
  // held without a node), or null when s is empty. Both live as long as s does.
  static const ByteString* chunkAt(const LazyByteString& s, const LazyByteString*& next);
  // A string of one chunk holds it without a node (a line, a strict string made lazy); any other
  // string is a chain of nodes. Never both; neither: the empty string.
  Ref<Counted> node_;
  ByteString one_;
};

// Walks the chunks of a lazy byte string, producing each as the walk reaches it. The string must
// outlive the walk (a string of one chunk is walked in place). The walk holds the string's first
// node, and so every chunk after it, whatever a chunk's computation drops; a step copies nothing.
class LazyChunkIterator {
 public:
  using value_type = ByteString;
  using difference_type = std::ptrdiff_t;
  LazyChunkIterator() = default;
  explicit LazyChunkIterator(const LazyByteString& s) : held_(s.node_) {
    chunk_ = LazyByteString::chunkAt(s, next_);
  }
  const ByteString& operator*() const { return *chunk_; }
  const ByteString* operator->() const { return chunk_; }
  LazyChunkIterator& operator++() {
    chunk_ = next_ == nullptr ? nullptr : LazyByteString::chunkAt(*next_, next_);
    return *this;
  }
  void operator++(int) { ++*this; }
  friend bool operator==(const LazyChunkIterator& a, std::default_sentinel_t) {
    return a.chunk_ == nullptr;
  }

 private:
  Ref<Counted> held_;                     // the string's first node, if it has one
  const ByteString* chunk_ = nullptr;     // the chunk the walk is at, or null at the end
  const LazyByteString* next_ = nullptr;  // the string after it, or null
};

struct LazyChunks {
  const LazyByteString* s;
  LazyChunkIterator begin() const { return LazyChunkIterator(*s); }
  std::default_sentinel_t end() const { return {}; }
};

inline LazyChunks LazyByteString::chunks() const { return LazyChunks{this}; }

template <std::ranges::input_range R>
LazyByteString LazyByteString::pack(R&& bytes) {
  if constexpr (std::ranges::contiguous_range<R> && std::ranges::sized_range<R>) {
    return fromStrict(ByteString::copy(std::ranges::data(bytes), std::ranges::size(bytes)));
  } else {
    using V = std::views::all_t<R>;
    struct State {
      V base;
      std::optional<std::ranges::iterator_t<V>> it;
    };
    auto state = std::make_shared<State>(State{std::views::all(std::forward<R>(bytes)), {}});
    struct Step {
      std::shared_ptr<State> st;
      std::size_t size;
      LazyByteString operator()() const {
        State& s = *st;
        if (!s.it) s.it.emplace(std::ranges::begin(s.base));
        auto end = std::ranges::end(s.base);
        if (*s.it == end) return {};
        ByteString c = ByteString::createAndTrim(size, [&](Word8* p) {
          std::size_t w = 0;
          for (; w < size && *s.it != end; ++*s.it) p[w++] = static_cast<Word8>(**s.it);
          return w;
        });
        return chunk(std::move(c), deferred(Step{st, std::min<std::size_t>(size * 2, 32768)}));
      }
    };
    return deferred(Step{std::move(state), 32});
  }
}

template <>
struct Show<LazyByteString> {
  static void showsPrec(int d, const LazyByteString& b, String& out) {
    Show<ByteString>::showsPrec(d, b.toStrict(), out);
  }
};

// A compact immutable byte array that knows its length. Copying shares the array (one count);
// every empty value is the one shared empty array, which allocates nothing. An array is filled in
// place before it is shared (`create`, `MutableShortByteString`), so building one copies nothing
// twice. `fromStatic` views bytes that live as long as the process (compile-time literals): such
// a value is a constant, and copies of it count nothing.
class ShortByteString {
 public:
  constexpr ShortByteString() noexcept = default;
  // A copy of the n bytes at p.
  ShortByteString(const void* p, std::size_t n);
  static ShortByteString pack(std::initializer_list<Word8> bytes) {
    return ShortByteString(bytes.begin(), bytes.size());
  }
  // The n bytes at p, which outlive every use of the value; nothing is copied or counted.
  [[nodiscard]] static constexpr ShortByteString fromStatic(const Word8* p, std::size_t n) noexcept {
    ShortByteString s;
    if (n != 0) {
      s.data_ = p;
      s.size_ = n;
    }
    return s;
  }
  // A new array of n bytes that fill(Word8*) writes in full before it is shared. Exhausted
  // memory (n included) raises std::bad_alloc.
  template <class F>
  [[nodiscard]] static ShortByteString create(std::size_t n, F&& fill);

  constexpr ShortByteString(const ShortByteString& o) noexcept
      : data_(o.data_), size_(o.size_), block_(o.block_) {
    if (block_ != nullptr) block_->retain();
  }
  constexpr ShortByteString(ShortByteString&& o) noexcept
      : data_(std::exchange(o.data_, kEmpty)), size_(std::exchange(o.size_, 0)),
        block_(std::exchange(o.block_, nullptr)) {}
  ShortByteString& operator=(const ShortByteString& o) noexcept {
    ShortByteString t(o);
    swap(t);
    return *this;
  }
  ShortByteString& operator=(ShortByteString&& o) noexcept {
    ShortByteString t(std::move(o));
    swap(t);
    return *this;
  }
  constexpr ~ShortByteString() {
    if (block_ != nullptr) block_->release();
  }
  void swap(ShortByteString& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(block_, o.block_);
  }

  [[nodiscard]] constexpr const Word8* data() const noexcept { return data_; }
  [[nodiscard]] constexpr std::size_t size() const noexcept { return size_; }
  [[nodiscard]] constexpr Int length() const noexcept { return static_cast<Int>(size_); }
  [[nodiscard]] constexpr bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] constexpr Word8 operator[](std::size_t i) const noexcept { return data_[i]; }
  // Whether the two values are one array (an array equals itself without a look at its bytes).
  [[nodiscard]] bool sameArray(const ShortByteString& o) const noexcept {
    return data_ == o.data_ && size_ == o.size_;
  }

  friend bool operator==(const ShortByteString& a, const ShortByteString& b) noexcept {
    return a.size_ == b.size_ && (a.data_ == b.data_ || std::memcmp(a.data_, b.data_, a.size_) == 0);
  }
  // Byte-wise over unsigned bytes; a proper prefix is the smaller.
  friend std::strong_ordering operator<=>(const ShortByteString& a,
                                          const ShortByteString& b) noexcept {
    std::size_t n = std::min(a.size_, b.size_);
    int c = a.data_ == b.data_ ? 0 : std::memcmp(a.data_, b.data_, n);
    if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.size_ <=> b.size_;
  }
  // The bytes of a, then those of b, in a new array.
  friend ShortByteString operator+(const ShortByteString& a, const ShortByteString& b);

  class Batch;

 private:
  friend class MutableShortByteString;
  static constexpr Word8 kEmptyByte[1] = {0};
  static constexpr const Word8* kEmpty = kEmptyByte;
  const Word8* data_ = kEmpty;
  std::size_t size_ = 0;
  const Counted* block_ = nullptr;  // null for the empty value and static bytes
};

// A mutable byte array that becomes a `ShortByteString` without a copy. Copies share the array.
// Contents start uninitialised. Exhausted memory raises std::bad_alloc.
class MutableShortByteString {
 public:
  explicit MutableShortByteString(std::size_t n);
  MutableShortByteString(const MutableShortByteString& o) noexcept : bytes_(o.bytes_) {}
  MutableShortByteString& operator=(const MutableShortByteString&) noexcept = default;

  [[nodiscard]] Word8* data() const noexcept { return const_cast<Word8*>(bytes_.data_); }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size_; }
  // The array as an immutable value, shared, not copied; the caller writes it no more.
  [[nodiscard]] ShortByteString unsafeFreeze() const noexcept { return bytes_; }
  // The first u bytes: the array itself when u is at least its size, else a copy of them.
  [[nodiscard]] ShortByteString freezePrefix(std::size_t u) const {
    if (u >= bytes_.size_) return bytes_;
    return ShortByteString(bytes_.data_, u);
  }

 private:
  ShortByteString bytes_;
};

namespace detail {
// An array made by a `ShortByteString::Batch`: its counted header in the batch's allocation,
// the bytes after it; dropping the last reference gives one count back to the allocation.
struct BatchBlock final : Counted {
  explicit BatchBlock(const void* s) noexcept : slab(s) {}
  void destroy() const noexcept override;
  const void* slab;
};
}  // namespace detail

// Many new arrays made from one allocation, for a caller that cuts a string into pieces: each
// array made is a value of its own (an exact copy, counted by itself), and the allocation goes
// back once the batch and every array made from it are gone. Room is asked for up front: at most
// `arrays` arrays of `bytes` bytes in all. Exhausted memory raises std::bad_alloc. A batch
// belongs to the thread that uses it; its arrays may go anywhere.
//
//   ShortByteString::Batch b(2, 5);
//   ShortByteString x = b.copy("abc", 3), y = b.copy("de", 2);
class ShortByteString::Batch {
 public:
  Batch(std::size_t arrays, std::size_t bytes);
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ~Batch();
  // A new array of the n bytes at p, from the room asked for (a program fault beyond it).
  [[nodiscard]] ShortByteString copy(const void* p, std::size_t n);

 private:
  const void* slab_ = nullptr;
  std::size_t unmade_ = 0;
  Word8* next_ = nullptr;
  Word8* end_ = nullptr;
};

inline ShortByteString ShortByteString::Batch::copy(const void* p, std::size_t n) {
  if (n == 0) return ShortByteString();
  constexpr std::size_t kAlign = alignof(detail::BatchBlock);
  const std::size_t room = (sizeof(detail::BatchBlock) + n + kAlign - 1) & ~(kAlign - 1);
  FOUNDRY_ASSERT(unmade_ != 0 && room <= static_cast<std::size_t>(end_ - next_));
  --unmade_;
  auto* block = new (next_) detail::BatchBlock(slab_);
  next_ += room;
  auto* bytes = reinterpret_cast<Word8*>(block) + sizeof(detail::BatchBlock);
  std::memcpy(bytes, p, n);
  ShortByteString s;
  s.block_ = block;
  s.data_ = bytes;
  s.size_ = n;
  return s;
}

template <class F>
ShortByteString ShortByteString::create(std::size_t n, F&& fill) {
  if (n == 0) return ShortByteString();
  MutableShortByteString m(n);
  std::forward<F>(fill)(m.data());
  return m.unsafeFreeze();
}

inline void swap(ShortByteString& a, ShortByteString& b) noexcept { a.swap(b); }

template <>
struct Semigroup<ShortByteString> {
  static ShortByteString append(const ShortByteString& a, const ShortByteString& b) {
    return a + b;
  }
};
template <>
struct Monoid<ShortByteString> {
  static ShortByteString mempty() { return ShortByteString(); }
  // The elements' bytes in one new array, counted first.
  template <class Range>
  static ShortByteString mconcat(const Range& xs) {
    std::size_t n = 0;
    for (const ShortByteString& x : xs) {
      if (x.size() > static_cast<std::size_t>(-1) / 2 - n) throw std::bad_alloc();
      n += x.size();
    }
    return ShortByteString::create(n, [&](Word8* p) {
      for (const ShortByteString& x : xs) {
        if (x.size() != 0) std::memcpy(p, x.data(), x.size());
        p += x.size();
      }
    });
  }
};

[[nodiscard]] inline ShortByteString toShort(const ByteString& b) {
  return ShortByteString(b.data(), b.size());
}
[[nodiscard]] inline ByteString fromShort(const ShortByteString& s) {
  return ByteString::copy(s.data(), s.size());
}

template <>
struct Show<ShortByteString> {
  static void showsPrec(int, const ShortByteString& b, String& out) {
    showStringLiteral(String(b.data(), b.data() + b.size()), out);
  }
};

}  // namespace foundry::platform
