// The nodes of markup trees and payloads, shared by Text.Tagweave.Internal and the renderers.
// Not to be included directly: include "Text/Tagweave/Internal.hpp".
//
// Every node is an immutable counted node (platform/memory/counted.hpp); a handle is one
// pointer. A deferred node stands where a part of a tree or payload is made on demand (the
// chains of lazy inputs): it computes its node at most once, on any thread, and every walk and
// accessor looks through it, so node shapes are those of the computed nodes.
#pragma once

#include <cstdint>
#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/memory/counted.hpp>
#include <platform/text/text.hpp>

namespace text_tagweave_internal {

class StaticString;
class ChoiceString;

namespace detail {

using platform::Counted;
using platform::Ref;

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

 private:
  Origin origin_;
  platform::String chars_;
  platform::Lazy<platform::Text> text_;
  platform::Lazy<platform::ByteString> utf8_;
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
}  // namespace text_tagweave_internal
