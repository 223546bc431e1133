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
//   namespace platform = foundry::platform;
//   using platform::Builder, platform::ByteString, platform::Word8, platform::Word64;
//   const platform::BoundedWrite oneByte{1, [](Word64 v, Word8* p) { *p = Word8(v); return p + 1; }};
//   Builder b = platform::append(platform::primBounded(oneByte, 'a'),
//                                platform::byteStringCopy(ByteString::fromString("bc")));
//   platform::toLazyByteString(b).toStrict().toString();                   // "abc"
//   platform::toLazyByteString(b, {2, 2}).toChunks().size();               // 2: "ab" and "c"
//
// Builders are immutable values and may be shared between threads. Running one interprets it in
// a loop with a stack of its own, so the C++ stack stays flat however deeply builders are
// nested, and dropping the last reference to a long chain of builders destroys it without
// nesting. The step protocol (`BufferRange`, `BuildSignal`, `BuildStep`) and the node protocol
// through which libraries add builders of their own are in builder_protocol.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>

#include <platform/bytes/builder_protocol.hpp>
#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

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
// How a builder's first word tells its form: a node pointer has both low bits clear.
inline constexpr std::uintptr_t kInlineTag = 1;  // a bounded write's record pointer, tagged
inline constexpr std::uintptr_t kTaskTag = 2;    // (the driver's stack) a task pointer, tagged
inline constexpr std::uintptr_t kTagMask = 3;
}  // namespace detail

class Builder;
namespace detail {
// Appends the bounded write b onto a in place, when a is the longest prefix of a run of appends
// that this thread made (see builder.cpp): true, a advanced past it; false, nothing changed.
[[nodiscard]] bool fuseBounded(Builder& a, const Builder& b);
// a then b (both not empty), by a node.
[[nodiscard]] Builder appendNodes(Builder a, Builder b);
}  // namespace detail

// ---- Builders ---------------------------------------------------------------------------------

// A description of output bytes: empty, a bounded write, or a counted node (see
// builder_protocol.hpp). 16 bytes; copying shares the node.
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
    if (isNode()) node()->release();
  }

  // The builder of a function from the continuation step to a step. The step f makes is run
  // where the builder stands in the output; it continues the output by answering with what the
  // continuation answers (a step that answers done by itself ends the whole output there).
  static Builder fromFunction(std::function<BuildStep(BuildStep)> f);
  // The builder of a node (see builder_protocol.hpp); takes the reference n holds (a handle that
  // owns none shares one). An empty n gives the empty builder.
  static Builder fromNode(Ref<BuilderNode> n) noexcept {
    Builder b;
    if (!n) return b;
    if (!n.owning()) n = Ref<BuilderNode>::share(n.get());
    b.word_ = reinterpret_cast<std::uintptr_t>(n.leak());
    return b;
  }
  // The bounded write of `value` through `w` (see `primBounded`).
  static Builder bounded(const BoundedWrite& w, Word64 value) noexcept {
    Builder b;
    b.word_ = reinterpret_cast<std::uintptr_t>(&w) | detail::kInlineTag;
    b.payload_ = value;
    return b;
  }

  // True for the empty builder.
  [[nodiscard]] bool empty() const noexcept { return word_ == 0; }
  // For nodes that write elements in a loop: when this is a bounded write whose room is free in
  // [p, end), writes it now and advances p; otherwise false, p unchanged.
  bool tryWriteInline(Word8*& p, Word8* end) const noexcept {
    if ((word_ & detail::kTagMask) != detail::kInlineTag) return false;
    const auto* rec = reinterpret_cast<const BoundedWrite*>(word_ - detail::kInlineTag);
    if (static_cast<std::size_t>(end - p) < rec->room) return false;
    p = rec->store(payload_, p);
    return true;
  }

  void swap(Builder& o) noexcept {
    std::swap(word_, o.word_);
    std::swap(payload_, o.payload_);
  }

 private:
  friend class detail::BuildInterpreter;
  friend bool detail::fuseBounded(Builder& a, const Builder& b);
  friend Builder appendBuilders(Builder a, Builder b);
  [[nodiscard]] bool isNode() const noexcept {
    return word_ != 0 && (word_ & detail::kTagMask) == 0;
  }
  [[nodiscard]] const BuilderNode* node() const noexcept {
    return reinterpret_cast<const BuilderNode*>(word_);
  }
  void retain() const noexcept {
    if (isNode()) node()->retain();
  }
  std::uintptr_t word_ = 0;  // 0: empty; tagged record pointer: bounded write; else a node
  Word64 payload_ = 0;       // a bounded write's value; the length of a run's prefix
};

// b applied to the continuation step k: a step that writes b's output, then goes on with k.
[[nodiscard]] BuildStep runBuilder(const Builder& b, BuildStep k);

// The output of a, then the output of b. No bytes are copied to combine outputs.
[[nodiscard]] inline Builder appendBuilders(Builder a, Builder b);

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

// The rest of a list whose writes did not fit the buffer they started in.
template <class R>
class ListTask final : public BuildTask {
 public:
  template <class... Args>
  explicit ListTask(const BoundedWrite& w, Args&&... walk)
      : w_(w), walk_(std::forward<Args>(walk)...) {}
  BuildOutcome run(BuildDriver&, BufferRange& c) override {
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
    return done ? BuildOutcome::finished() : BuildOutcome::bufferFull(w.room);
  }

 private:
  const BoundedWrite& w_;
  RangeWalk<R> walk_;
};

template <class R>
class ListNode : public BuilderNode {
 public:
  ListNode(const BoundedWrite& w, R values) : w_(w), values_(std::move(values)) {}
  BuildOutcome enter(BuildDriver& d, BufferRange& c) const override {
    if constexpr (RangeWalk<R>::kInPlace) {
      // Runs in place as long as the buffer lasts; only a run that must wait keeps a task.
      const BoundedWrite& w = w_;
      auto it = std::ranges::begin(values_);
      auto end = std::ranges::end(values_);
      Word8* p = c.next;
      for (; it != end; ++it) {
        if (static_cast<std::size_t>(c.end - p) < w.room) {
          c.next = p;
          d.pushTask(std::make_unique<ListTask<R>>(w, std::move(it), std::move(end)));
          return BuildOutcome::finished();
        }
        p = w.store(static_cast<Word64>(*it), p);
      }
      c.next = p;
    } else {
      d.pushTask(std::make_unique<ListTask<R>>(w_, values_));
    }
    return BuildOutcome::finished();
  }

 private:
  const BoundedWrite& w_;
  R values_;
};

// The walk over the elements of a range, each element's builder run in turn.
template <class R, class Project>
class ConcatTask final : public BuildTask {
  using Walk = RangeWalk<R>;
  using ElementRef = std::iter_reference_t<typename Walk::Iter>;
  // Elements the range yields as values are kept here while their output runs.
  static constexpr bool kKeepsElement = !std::is_lvalue_reference_v<ElementRef>;
  using Element = std::remove_cvref_t<ElementRef>;

 public:
  ConcatTask(const R& range, const Project& project) : walk_(range), project_(project) {}

  BuildOutcome run(BuildDriver&, BufferRange& c) override {
    if constexpr (!kKeepsElement) {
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
    BuildOutcome out = BuildOutcome::finished();
    for (; it != sent;) {
      if constexpr (kKeepsElement) {
        Element e = *it;
        ++it;
        const Builder& b = project_(e);
        if (b.empty() || b.tryWriteInline(p, end)) continue;
        kept_.emplace(std::move(e));
        out = BuildOutcome::child(project_(*kept_));
        break;
      } else {
        const auto& e = *it;
        const Builder& b = project_(e);
        if (b.empty() || b.tryWriteInline(p, end)) {
          ++it;
          continue;
        }
        inFlight_ = true;
        out = BuildOutcome::child(b);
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
  std::optional<Element> kept_;
  bool inFlight_ = false;
};

template <class R, class Project>
class ConcatNode : public BuilderNode {
 public:
  ConcatNode(R range, Project project) : range_(std::move(range)), project_(std::move(project)) {}
  BuildOutcome enter(BuildDriver& d, BufferRange&) const override {
    d.pushTask(std::make_unique<ConcatTask<R, Project>>(range_, project_));
    return BuildOutcome::finished();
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
  return Builder::bounded(w, value);
}

inline Builder appendBuilders(Builder a, Builder b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  // The hot case inline: a bounded write fused onto the end of a chain of appends.
  if (a.isNode() && (b.word_ & detail::kTagMask) == detail::kInlineTag && detail::fuseBounded(a, b))
    return a;
  return detail::appendNodes(std::move(a), std::move(b));
}

template <std::ranges::input_range R>
Builder primMapListBounded(const BoundedWrite& w, R&& values) {
  using Stored = std::remove_cvref_t<R>;
  return Builder::fromNode(
      makeCounted<detail::ListNode<Stored>>(w, Stored(std::forward<R>(values))));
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
    return Builder::fromNode(makeCounted<detail::ConcatNode<Stored, Project>>(
        Stored(std::forward<R>(range)), std::move(project)));
  } else {
    // A projection that makes a builder: its result is produced as an element of its own.
    Stored owned(std::forward<R>(range));
    auto made = std::views::transform(std::move(owned), std::move(project));
    return concatBuilders(std::move(made), [](const Builder& b) -> const Builder& { return b; });
  }
}

}  // namespace foundry::platform
