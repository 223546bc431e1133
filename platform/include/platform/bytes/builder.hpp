// platform/bytes/builder.hpp
//
// The output builder. A `Builder` describes a sequence of output bytes. Run by a driver, it
// writes them into the buffers the driver hands it, through build steps: a step is given the
// free range of the current buffer and answers done (the position reached), buffer full (the
// least room it needs, the position reached, the step to resume with) or insert chunk (the
// position reached, a byte string to place as a chunk of its own, the step to resume with).
// A builder is a function from the continuation step to a step (`runBuilder`), and
// `toLazyByteString` runs one chunk by chunk, as far as the consumer of the chunks demands.
//
//   using platform::Builder, platform::ByteString;
//   Builder b = platform::append(platform::primBounded(byteWrite, 'a'),     // a record {1, store}
//                                platform::byteStringCopy(ByteString::fromString("bc")));
//   platform::toLazyByteString(b).toStrict().toString();                   // "abc"
//   platform::toLazyByteString(b, {2, 2}).toChunks().size();               // 2: "ab" and "c"
//
// Builders are immutable values and may be shared between threads. Running one interprets it in
// a loop with a stack of its own, so the C++ stack stays flat however deeply builders are
// nested, and dropping the last reference to a long chain of builders destroys it without
// nesting.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/counted.hpp>

namespace platform {

// The free room of the current output buffer: bytes may be written from `next` up to `end`.
struct BufferRange {
  Word8* next;
  Word8* end;
};

class BuildSignal;

// A build step: given the free range of the current buffer, it writes from `next` on and tells
// its driver what to do next. A step is run at most once, and a step that throws ends its run:
// running either again is a program fault.
using BuildStep = std::function<BuildSignal(BufferRange)>;

namespace detail {
class Driver;
}

// What a build step answers.
class BuildSignal {
 public:
  enum class Kind { Done, BufferFull, InsertChunk };

  // The output ends at `next`.
  static BuildSignal done(Word8* next) noexcept;
  // The bytes up to `next` are written; `resume` goes on once given at least `minSize` bytes.
  static BuildSignal bufferFull(std::size_t minSize, Word8* next, BuildStep resume);
  // The bytes up to `next` end the current chunk, `chunk` follows as a chunk of its own, and
  // `resume` goes on after it.
  static BuildSignal insertChunk(Word8* next, ByteString chunk, BuildStep resume);

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  [[nodiscard]] Word8* next() const noexcept { return next_; }
  // The least free room the resumption needs (buffer full only).
  [[nodiscard]] std::size_t minSize() const noexcept { return minSize_; }
  // The byte string to insert (insert chunk only).
  [[nodiscard]] const ByteString& chunk() const noexcept { return chunk_; }
  // The step to resume with (buffer full and insert chunk).
  [[nodiscard]] const BuildStep& resume() const noexcept { return resume_; }
  [[nodiscard]] BuildStep takeResume() noexcept { return std::move(resume_); }

 private:
  friend class detail::Driver;
  BuildSignal(Kind k, Word8* next) noexcept : kind_(k), next_(next) {}
  Kind kind_;
  Word8* next_;
  std::size_t minSize_ = 0;
  ByteString chunk_;
  BuildStep resume_;
  bool returned_ = false;  // answered by the continuation a driver gave to a builder function
};

class Builder;

// A bounded write: `room` free bytes are needed (and at most that many written) to store one
// value; `store(v, p)` stores the value held in v at p and returns the position after it. The
// value travels as a `Word64`: a fixed-width number as its bit pattern, zero-extended, a
// character as its code point. Records are constants: a builder refers to its record and the
// record must outlive it.
struct BoundedWrite {
  std::size_t room;
  Word8* (*store)(Word64 value, Word8* p);
};

namespace detail {

// ---- Shared nodes ---------------------------------------------------------------------------

// A node shared by intrusive reference counts (see counted.hpp): the last release destroys it,
// and destroying a long chain of nodes does not nest.
class RefCounted : public Counted {
 public:
 protected:
  RefCounted() noexcept = default;

 private:
  void destroy() const noexcept final { delete this; }
};

// An owning reference to a `RefCounted` node.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  // Takes over the one reference a new node starts with.
  static Ref adopt(T* p) noexcept {
    Ref r;
    r.p_ = p;
    return r;
  }
  // A further reference to a node that is already owned.
  static Ref share(T* p) noexcept {
    p->retain();
    return adopt(p);
  }
  Ref(const Ref& o) noexcept : p_(o.p_) {
    if (p_) p_->retain();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() {
    if (p_) p_->release();
  }
  [[nodiscard]] T* get() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// ---- The interpreter's interface for nodes ---------------------------------------------------

// The free range while a builder runs; nodes advance `next` as they write.
struct Cursor {
  Word8* next;
  Word8* end;
  [[nodiscard]] std::size_t room() const noexcept { return static_cast<std::size_t>(end - next); }
};

// What a node or a frame tells the driver when it returns.
//   finished:   the node, or the frame, is done; the driver goes on with the top of its stack
//               (which is where a node that pushed work left it);
//   child(b):   run b next: in place of a node, or before a frame runs again;
//   bufferFull: (frames) run the frame again once at least `room` bytes are free;
//   insert:     answer insert chunk with the byte string given to `Driver::setInsert`; a node
//               is then done, a frame runs again afterwards;
//   raw:        run the step given to `Driver::setRaw`; a node is then replaced by it, a frame
//               runs again when it has finished.
struct Outcome {
  enum class Kind : std::uint8_t { Finished, Child, BufferFull, Insert, Raw };
  Kind kind;
  std::size_t room = 0;
  const Builder* childBuilder = nullptr;

  static Outcome finished() noexcept { return {Kind::Finished}; }
  static Outcome child(const Builder& b) noexcept { return {Kind::Child, 0, &b}; }
  static Outcome bufferFull(std::size_t n) noexcept { return {Kind::BufferFull, n}; }
  static Outcome insert() noexcept { return {Kind::Insert}; }
  static Outcome raw() noexcept { return {Kind::Raw}; }
};

// A builder node other than the inline bounded write. `enter` runs when the driver reaches the
// node; what it refers to stays alive while the builder runs.
class BuilderNode : public RefCounted {
 public:
  virtual Outcome enter(Driver& d, Cursor& c) const = 0;
  [[nodiscard]] bool isAppend() const noexcept { return append_; }

 protected:
  explicit BuilderNode(bool append = false) noexcept : append_(append) {}

 private:
  bool append_;
};

// Work in progress that outlives one call: a walk over a range, a copy across buffers. A frame
// stays on the driver's stack until it answers finished, and is run whenever it is on top.
class Frame {
 public:
  Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  virtual ~Frame() = default;
  virtual Outcome run(Driver& d, Cursor& c) = 0;
};

inline constexpr std::uintptr_t kInlineTag = 1;
inline constexpr std::uintptr_t kFrameTag = 2;
inline constexpr std::uintptr_t kTagMask = 3;

// Access to a builder's representation, for the nodes and the driver.
struct BuilderAccess;

// Writes b at once when it is a bounded write with room in [p, end), advancing p; false leaves p
// unchanged.
inline bool tryWriteInline(const Builder& b, Word8*& p, Word8* end) noexcept;

// Copies what fits of [src, src + left) to c, advancing both; true when all is copied.
inline bool copySome(const Word8*& src, std::size_t& left, Cursor& c) noexcept {
  std::size_t n = left < c.room() ? left : c.room();
  if (n != 0) std::memcpy(c.next, src, n);
  c.next += n;
  src += n;
  left -= n;
  return left == 0;
}

}  // namespace detail

// ---- Builders ---------------------------------------------------------------------------------

class Builder {
 public:
  // The empty builder: it writes nothing and passes its continuation on.
  Builder() noexcept = default;
  Builder(const Builder& o) noexcept : word_(o.word_), payload_(o.payload_) { retain(); }
  Builder(Builder&& o) noexcept
      : word_(std::exchange(o.word_, 0)), payload_(std::exchange(o.payload_, 0)) {}
  Builder& operator=(const Builder& o) noexcept {
    Builder t(o);
    swap(t);
    return *this;
  }
  Builder& operator=(Builder&& o) noexcept {
    Builder t(std::move(o));
    swap(t);
    return *this;
  }
  ~Builder() {
    if (isNode()) reinterpret_cast<const detail::BuilderNode*>(word_)->release();
  }

  // The builder of a function from the continuation step to a step. The step f makes is run
  // where the builder stands in the output; it continues the output by answering with what the
  // continuation answers (a step that answers done by itself ends the whole output there).
  static Builder fromFunction(std::function<BuildStep(BuildStep)> f);

  void swap(Builder& o) noexcept {
    std::swap(word_, o.word_);
    std::swap(payload_, o.payload_);
  }

 private:
  friend struct detail::BuilderAccess;
  [[nodiscard]] bool isNode() const noexcept {
    return word_ != 0 && (word_ & detail::kTagMask) == 0;
  }
  void retain() const noexcept {
    if (isNode()) reinterpret_cast<const detail::BuilderNode*>(word_)->retain();
  }
  std::uintptr_t word_ = 0;  // 0: empty; tagged record pointer: bounded write; else a node
  Word64 payload_ = 0;       // the value of a bounded write
};

namespace detail {

// The interpreter of one run of a builder: a loop over an explicit stack of pending builders and
// frames. Entries on the stack refer to builders without owning them: the root owns the tree,
// and a frame owns the elements it produces until the work above it is done.
class Driver : public std::enable_shared_from_this<Driver> {
 public:
  Driver(Builder root, BuildStep continuation);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Runs from r until the builder needs a buffer, inserts a chunk or has finished.
  BuildSignal go(BufferRange r);

  // Runs b once the current node's work is done, before what was pending.
  void push(const Builder& b);
  // Runs node n (which the running builder keeps alive) once the current node's work is done.
  void pushNode(const BuilderNode& n);
  // Runs f next, until it answers finished.
  void pushFrame(std::unique_ptr<Frame> f);
  // The byte string for an `insert` outcome and the step for a `raw` outcome.
  void setInsert(ByteString chunk) noexcept { insert_ = std::move(chunk); }
  void setRaw(BuildStep step) noexcept { raw_ = std::move(step); }

  // The continuation a driver hands to a builder function: it gives control back to the driver.
  static const BuildStep& returnStep();

 private:
  struct Slot {
    std::uintptr_t word = 0;
    Word64 payload = 0;
  };
  static Slot slotOf(const Builder& b) noexcept;
  Slot pop() noexcept;
  BuildStep resumeStep();
  BuildSignal finish(Cursor c);

  std::vector<Slot> stack_;
  Slot cur_;
  BuildStep raw_;
  ByteString insert_;
  BuildStep continuation_;
  Builder root_;
};

}  // namespace detail

// b applied to the continuation step k: a step that writes b's output, then goes on with k.
[[nodiscard]] BuildStep runBuilder(const Builder& b, BuildStep k);

// The output of a, then the output of b. No bytes are copied to combine outputs.
[[nodiscard]] Builder appendBuilders(Builder a, Builder b);

template <>
struct Semigroup<Builder> {
  static Builder append(const Builder& a, const Builder& b) { return appendBuilders(a, b); }
};
template <>
struct Monoid<Builder> {
  static Builder mempty() { return {}; }
};

// The bounded-write driver: stores `value` through `w` when `w.room` bytes are free, and
// otherwise answers buffer full with least room `w.room` and stores at the start of the fresh
// buffer. A resumption given less room than it asked for asks again; it never writes past `end`.
[[nodiscard]] inline Builder primBounded(const BoundedWrite& w, Word64 value) noexcept;

// The list driver: for each element of the range, in order, the room test of `w` and its
// store. The range is walked when the builder runs (each run walks it anew), an element
// evaluated only once the room for it is there.
template <std::ranges::input_range R>
[[nodiscard]] Builder primMapListBounded(const BoundedWrite& w, R&& values);

// The UTF-8 encoding of c through four writers of one, two, three and four bytes: `w1(b0)`,
// `w2(b0, b1)`, `w3(b0, b1, b2)` or `w4(b0, b1, b2, b3)`, chosen by the thresholds 0x7F,
// 0x7FF and 0xFFFF; returns what the writer returns. Surrogates take the three-byte form.
template <class W1, class W2, class W3, class W4>
constexpr decltype(auto) encodeCharUtf8(W1&& w1, W2&& w2, W3&& w3, W4&& w4, Char c);

// The bytes of bs, always copied: into the current buffer as far as they fit, then into as
// many further buffers as needed, asking for one free byte each time.
[[nodiscard]] Builder byteStringCopy(const ByteString& bs);
// bs as a chunk of its own, sharing its storage: the bytes before it end their chunk there.
[[nodiscard]] Builder byteStringInsert(const ByteString& bs);
// bs copied when it has at most maxCopy bytes, else inserted.
[[nodiscard]] Builder byteStringThreshold(std::size_t maxCopy, const ByteString& bs);
// The chunks of lbs in order, each copied or inserted as `byteStringThreshold` decides; a chunk
// is produced when the walk reaches it, and each run walks the string anew.
[[nodiscard]] Builder lazyByteStringThreshold(std::size_t maxCopy, const LazyByteString& lbs);
// The short-string copy step: the bytes of s, always copied, across buffers as needed.
[[nodiscard]] Builder shortByteString(const ShortByteString& s);

// The builders of the elements of a range, in order: `project(element)` gives an element's
// builder (a `const Builder&` into the element, or a `Builder`). The walk happens when the
// builder runs, an element produced when the walk reaches it and kept until its output is done.
template <std::ranges::input_range R, class Project>
[[nodiscard]] Builder concatBuilders(R&& range, Project project);

// How `toLazyByteString` sizes its buffers: the first one and each later one, in bytes. A
// buffer is never smaller than the room a write asks for.
struct AllocationStrategy {
  std::size_t firstSize;
  std::size_t laterSize;
};
inline constexpr AllocationStrategy defaultAllocationStrategy{4096, 32768};

// The output of b as a lazy byte string, produced chunk by chunk on demand: b runs only as far
// as the demanded chunks need. Never holds an empty chunk. A failure raised by the builder (a
// range that throws, a deferred value that fails) is raised when the chunk it falls in is
// demanded, and again on every later demand.
[[nodiscard]] LazyByteString toLazyByteString(
    const Builder& b, AllocationStrategy strategy = defaultAllocationStrategy);

// ===============================================================================================
// Implementation

namespace detail {

struct BuilderAccess {
  static Builder adopt(BuilderNode* n) noexcept {
    Builder b;
    b.word_ = reinterpret_cast<std::uintptr_t>(n);
    return b;
  }
  static Builder bounded(const BoundedWrite& w, Word64 v) noexcept {
    Builder b;
    b.word_ = reinterpret_cast<std::uintptr_t>(&w) | kInlineTag;
    b.payload_ = v;
    return b;
  }
  static std::uintptr_t word(const Builder& b) noexcept { return b.word_; }
  static Word64 payload(const Builder& b) noexcept { return b.payload_; }
};

inline bool tryWriteInline(const Builder& b, Word8*& p, Word8* end) noexcept {
  std::uintptr_t w = BuilderAccess::word(b);
  if ((w & kTagMask) != kInlineTag) return false;
  const auto* rec = reinterpret_cast<const BoundedWrite*>(w - kInlineTag);
  if (static_cast<std::size_t>(end - p) < rec->room) return false;
  p = rec->store(BuilderAccess::payload(b), p);
  return true;
}

// Walks a range held by a node: a range iterable as const is walked in place, any other is
// copied for each run, so that runs never share iteration state.
template <class R>
class RangeWalk {
 public:
  static constexpr bool kInPlace = std::ranges::input_range<const R>;
  using Walked = std::conditional_t<kInPlace, const R, R>;
  using Iter = std::ranges::iterator_t<Walked>;
  using Sent = std::ranges::sentinel_t<Walked>;

  explicit RangeWalk(const R& r)
    requires kInPlace
      : it_(std::ranges::begin(r)), end_(std::ranges::end(r)) {}
  explicit RangeWalk(const R& r)
    requires(!kInPlace)
      : own_(r), it_(std::ranges::begin(*own_)), end_(std::ranges::end(*own_)) {}
  // Goes on from a position reached in place.
  RangeWalk(Iter it, Sent end)
    requires kInPlace
      : it_(std::move(it)), end_(std::move(end)) {}
  RangeWalk(const RangeWalk&) = delete;
  RangeWalk& operator=(const RangeWalk&) = delete;

  void advance() { ++it_; }
  // The position, for loops that keep it in a local while they run.
  Iter& iter() noexcept { return it_; }
  const Sent& sent() const noexcept { return end_; }

 private:
  std::optional<R> own_;
  Iter it_;
  Sent end_;
};

template <class R>
class ListFrame final : public Frame {
 public:
  template <class... Args>
  explicit ListFrame(const BoundedWrite& w, Args&&... walk)
      : w_(w), walk_(std::forward<Args>(walk)...) {}
  Outcome run(Driver&, Cursor& c) override {
    const BoundedWrite& w = w_;
    Word8* p = c.next;
    Word8* const end = c.end;
    auto it = std::move(walk_.iter());
    const auto& sent = walk_.sent();
    for (; it != sent; ++it) {
      if (static_cast<std::size_t>(end - p) < w.room) break;
      p = w.store(static_cast<Word64>(*it), p);
    }
    bool done = it == sent;
    walk_.iter() = std::move(it);
    c.next = p;
    return done ? Outcome::finished() : Outcome::bufferFull(w.room);
  }

 private:
  const BoundedWrite& w_;
  RangeWalk<R> walk_;
};

template <class R>
class ListNode final : public BuilderNode {
 public:
  ListNode(const BoundedWrite& w, R values) : w_(w), values_(std::move(values)) {}
  Outcome enter(Driver& d, Cursor& c) const override {
    if constexpr (RangeWalk<R>::kInPlace) {
      // Runs in place as long as the buffer lasts; only a run that must wait keeps a frame.
      const BoundedWrite& w = w_;
      auto it = std::ranges::begin(values_);
      auto end = std::ranges::end(values_);
      Word8* p = c.next;
      for (; it != end; ++it) {
        if (static_cast<std::size_t>(c.end - p) < w.room) {
          c.next = p;
          d.pushFrame(std::make_unique<ListFrame<R>>(w, std::move(it), std::move(end)));
          return Outcome::finished();
        }
        p = w.store(static_cast<Word64>(*it), p);
      }
      c.next = p;
    } else {
      d.pushFrame(std::make_unique<ListFrame<R>>(w_, values_));
    }
    return Outcome::finished();
  }

 private:
  const BoundedWrite& w_;
  R values_;
};

template <class R, class Project>
class ConcatFrame final : public Frame {
  using Walk = RangeWalk<R>;
  using Ref_ = std::iter_reference_t<typename Walk::Iter>;
  // Elements the range yields as values are held here while their output runs.
  static constexpr bool kHold = !std::is_lvalue_reference_v<Ref_>;
  using Held = std::remove_cvref_t<Ref_>;

 public:
  ConcatFrame(const R& range, const Project& project) : walk_(range), project_(project) {}

  Outcome run(Driver&, Cursor& c) override {
    if constexpr (!kHold) {
      // The element whose output ran last is left behind only now, so that a reference into it
      // stays valid while its output runs.
      if (inFlight_) {
        inFlight_ = false;
        walk_.advance();
      }
    }
    // The position and the free range stay in locals while bounded writes are done in place.
    Word8* p = c.next;
    Word8* const end = c.end;
    auto it = std::move(walk_.iter());
    const auto& sent = walk_.sent();
    Outcome out = Outcome::finished();
    for (; it != sent;) {
      if constexpr (kHold) {
        Held e = *it;
        ++it;
        const Builder& b = project_(e);
        if (BuilderAccess::word(b) == 0 || tryWriteInline(b, p, end)) continue;
        held_.emplace(std::move(e));
        out = Outcome::child(project_(*held_));
        break;
      } else {
        const auto& e = *it;
        const Builder& b = project_(e);
        if (BuilderAccess::word(b) == 0 || tryWriteInline(b, p, end)) {
          ++it;
          continue;
        }
        inFlight_ = true;
        out = Outcome::child(b);
        break;
      }
    }
    walk_.iter() = std::move(it);
    c.next = p;
    return out;
  }

 private:
  Walk walk_;
  Project project_;
  std::optional<Held> held_;
  bool inFlight_ = false;
};

template <class R, class Project>
class ConcatNode final : public BuilderNode {
 public:
  ConcatNode(R range, Project project) : range_(std::move(range)), project_(std::move(project)) {}
  Outcome enter(Driver& d, Cursor&) const override {
    d.pushFrame(std::make_unique<ConcatFrame<R, Project>>(range_, project_));
    return Outcome::finished();
  }

 private:
  R range_;
  Project project_;
};

// A projection that must give a reference to a builder inside the element it is given.
template <class Project, class E>
concept ProjectsToReference =
    std::is_lvalue_reference_v<std::invoke_result_t<const Project&, const E&>> &&
    std::is_same_v<std::remove_cvref_t<std::invoke_result_t<const Project&, const E&>>, Builder>;

}  // namespace detail

inline Builder primBounded(const BoundedWrite& w, Word64 value) noexcept {
  return detail::BuilderAccess::bounded(w, value);
}

template <std::ranges::input_range R>
Builder primMapListBounded(const BoundedWrite& w, R&& values) {
  using Stored = std::remove_cvref_t<R>;
  return detail::BuilderAccess::adopt(
      new detail::ListNode<Stored>(w, Stored(std::forward<R>(values))));
}

template <class W1, class W2, class W3, class W4>
constexpr decltype(auto) encodeCharUtf8(W1&& w1, W2&& w2, W3&& w3, W4&& w4, Char c) {
  auto x = static_cast<std::uint32_t>(c);
  auto b = [](std::uint32_t v) { return static_cast<Word8>(v); };
  if (x <= 0x7F) return w1(b(x));
  if (x <= 0x7FF) return w2(b(0xC0 + (x >> 6)), b(0x80 + (x & 0x3F)));
  if (x <= 0xFFFF) {
    return w3(b(0xE0 + (x >> 12)), b(0x80 + ((x >> 6) & 0x3F)), b(0x80 + (x & 0x3F)));
  }
  return w4(b(0xF0 + (x >> 18)), b(0x80 + ((x >> 12) & 0x3F)), b(0x80 + ((x >> 6) & 0x3F)),
            b(0x80 + (x & 0x3F)));
}

template <std::ranges::input_range R, class Project>
Builder concatBuilders(R&& range, Project project) {
  using Stored = std::remove_cvref_t<R>;
  using Elem = std::remove_cvref_t<std::ranges::range_reference_t<Stored>>;
  if constexpr (detail::ProjectsToReference<Project, Elem>) {
    return detail::BuilderAccess::adopt(new detail::ConcatNode<Stored, Project>(
        Stored(std::forward<R>(range)), std::move(project)));
  } else {
    // A projection that makes a builder: its result is produced as an element of its own.
    Stored owned(std::forward<R>(range));
    auto made = std::views::transform(std::move(owned), std::move(project));
    return concatBuilders(std::move(made), [](const Builder& b) -> const Builder& { return b; });
  }
}

}  // namespace platform
