// The nodes of markup trees and payloads, shared by Text.Tagweave.Internal and the renderers.
// Not to be included directly: include "Text/Tagweave/Internal.hpp".
//
// Every node is an immutable counted node (platform/memory/counted.hpp); a handle is one
// pointer. A deferred node stands where a part of a tree or payload is made on demand (the
// chains of lazy inputs): it computes its node at most once, on any thread, and every walk and
// accessor looks through it, so node shapes are those of the computed nodes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/memory/counted.hpp>
#include <platform/text/text.hpp>

namespace foundry::text_tagweave_internal {

class StaticString;
class ChoiceString;

namespace detail {

using platform::Counted;
using platform::Ref;

// ---- The node arena ---------------------------------------------------------------------------

// Nodes are made one after another in chunks of the making thread, so that a document built in
// order lies in memory in about the order a walk reads it; a chunk goes back once every node in
// it is gone (on any thread).
void* arenaAllocate(std::size_t bytes);
void arenaFree(void* p) noexcept;

template <class Node>
struct InArena final : Node {
  using Node::Node;
  void destroy() const noexcept override {
    auto* self = const_cast<InArena*>(this);
    self->~InArena();
    arenaFree(self);
  }
};

// Makes a node in the arena; the handle owns it.
template <class Node, class... Args>
[[nodiscard]] Ref<Node> makeInArena(Args&&... args) {
  static_assert(std::is_base_of_v<Counted, Node>, "arena nodes are counted nodes");
  static_assert(alignof(InArena<Node>) <= 16, "arena nodes are 16-byte aligned");
  void* mem = arenaAllocate(sizeof(InArena<Node>));
  try {
    return Ref<Node>::adopt(::new (mem) InArena<Node>(std::forward<Args>(args)...));
  } catch (...) {
    arenaFree(mem);
    throw;
  }
}

// ---- Literal texts ----------------------------------------------------------------------------

// The three forms of a literal. Made from characters, the text and UTF-8 forms are computed on
// first use; made from a text, the UTF-8 form is the text's own and the characters are decoded
// on each use; given as a record, all three are ready.
class StaticNode : public Counted {
 public:
  enum class Origin : std::uint8_t { Chars, Text, Record };

  explicit StaticNode(platform::String chars);
  explicit StaticNode(platform::Text text);
  StaticNode(platform::String chars, platform::ByteString utf8, platform::Text text);

  [[nodiscard]] Origin origin() const noexcept { return origin_; }
  // The characters, for the Chars and Record origins.
  [[nodiscard]] const platform::String& chars() const noexcept { return chars_; }
  [[nodiscard]] const platform::Text& text() const { return text_.force(); }
  [[nodiscard]] const platform::ByteString& utf8() const { return utf8_.force(); }
  // The bytes of the UTF-8 form, kept in the node once known, so that a walk reads them from
  // here.
  struct Bytes {
    const platform::Word8* data;
    std::size_t size;
  };
  [[nodiscard]] Bytes utf8Bytes() const {
    if (utf8Known_.load(std::memory_order_acquire))
      return {utf8Data_.load(std::memory_order_relaxed), utf8Size_.load(std::memory_order_relaxed)};
    return knowUtf8();
  }

 private:
  Bytes knowUtf8() const;
  Origin origin_;
  platform::String chars_;
  platform::Lazy<platform::Text> text_;
  platform::Lazy<platform::ByteString> utf8_;
  // Stored before utf8Known_ is set (by each thread that finds it unset: the same values).
  mutable std::atomic<const platform::Word8*> utf8Data_{nullptr};
  mutable std::atomic<std::size_t> utf8Size_{0};
  mutable std::atomic<bool> utf8Known_{false};
};

// ---- Values -----------------------------------------------------------------------------------

// The value of a leaf of a tree; the unit value is held as no box at all.
class ValueBox : public Counted {};

template <class A>
class Box : public ValueBox {
 public:
  explicit Box(A v) : value(std::move(v)) {}
  A value;
};

// ---- Payloads ---------------------------------------------------------------------------------

// The alternatives of `ChoiceString`, in their order, and the deferred node.
enum class ChoiceKind : std::uint8_t {
  Static,
  String,
  Text,
  ByteString,
  PreEscaped,
  External,
  AppendChoiceString,
  EmptyChoiceString,
  Deferred,
};

// A payload node; the empty payload is no node at all.
class ChoiceNode : public Counted {
 public:
  explicit ChoiceNode(ChoiceKind k) noexcept : kind_(k) {}
  [[nodiscard]] ChoiceKind kind() const noexcept { return kind_; }

 private:
  ChoiceKind kind_;
};

// ---- Trees ------------------------------------------------------------------------------------

// The alternatives of `MarkupM`, in their order, and the deferred node.
enum class MarkupKind : std::uint8_t {
  Parent,
  CustomParent,
  Leaf,
  CustomLeaf,
  Content,
  Comment,
  Append,
  AddAttribute,
  AddCustomAttribute,
  Empty,
  Deferred,
};

class MarkupNode : public Counted {
 public:
  explicit MarkupNode(MarkupKind k) noexcept : kind_(k) {}
  [[nodiscard]] MarkupKind kind() const noexcept { return kind_; }

 private:
  MarkupKind kind_;
};

using NodeRef = Ref<MarkupNode>;
using BoxRef = Ref<ValueBox>;
using ChoiceRef = Ref<ChoiceNode>;

}  // namespace detail
}  // namespace foundry::text_tagweave_internal
