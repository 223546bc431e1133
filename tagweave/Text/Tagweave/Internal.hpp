// Text.Tagweave.Internal
//
// Markup trees before they are rendered. `MarkupM<A>` is an immutable tree of elements,
// attributes, text content, comments and concatenations that carries a value of type A, so that
// a document can be written as a sequence of steps (`platform::bind`); `ChoiceString` is a
// payload (a literal, text to escape, bytes, pre-escaped or script content, a concatenation);
// `StaticString` is a literal held in three ready forms. The building operations make content,
// comments, names, attribute values and attributes from strings, texts and bytes; `contents`,
// `external` and `null` work on whole trees.
//
//   #include "Text/Tagweave/Renderer/String.hpp"
//   namespace ti = foundry::text_tagweave_internal;
//   namespace platform = foundry::platform;
//   using M = ti::MarkupM<platform::Unit>;
//   M p = M::Parent(ti::StaticString(U"p"), ti::StaticString(U"<p"), ti::StaticString(U"</p>"),
//                   ti::string(U"a < b"));
//   auto id = ti::attribute(ti::Tag(U"id"), ti::Tag(U" id=\""), ti::AttributeValue(U"x"));
//   M q = ti::attach(p, id);
//   foundry::text_tagweave_renderer_string::renderMarkup(q);   // U"<p id=\"x\">a &lt; b</p>"
//   ti::null(q);                                        // false: it holds an element
//
// The alternatives of `ChoiceString` and `MarkupM` are static functions of their type
// (`ChoiceString::Text(t)`, `MarkupM<A>::Append(x, y)`); `kind()` tells which one a value is
// and the accessors (`ChoiceString`) or `view()` (`MarkupM`) give its fields. Trees from lazy
// inputs (`lazyText`, `unsafeLazyByteString`, `textBuilder`) are made a chunk at a time as a
// walk reaches them, at most once, on whichever thread first does.
//
// Every walk over a tree or payload (the renderers, `contents`, `external`, `null`,
// `markupValue`) is a loop with its own stack, and dropping a tree does not nest, however long
// or deep it is. Values are immutable and may be shared between threads.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/counted.hpp>
#include <platform/text/builder.hpp>
#include <platform/text/lazytext.hpp>
#include <platform/text/text.hpp>

#include "Text/Tagweave/detail/nodes.hpp"

namespace foundry {
namespace text_tagweave_internal {

namespace detail {
struct Access;
}

// ---- Literals -----------------------------------------------------------------------------------

// A literal in three ready forms: `getString` (its characters, put before a given string),
// `getUtf8ByteString` (its UTF-8 bytes) and `getText` (a text). A literal made from characters
// computes the other two forms on first use, the UTF-8 form from the text form; the renderers
// write the form that suits their output.
class StaticString {
 public:
  // The empty literal.
  StaticString() noexcept = default;
  // The literal of the characters s.
  explicit StaticString(std::u32string_view s);
  // The record of three forms, as given.
  StaticString(platform::String chars, platform::ByteString utf8, platform::Text text);

  // The characters, followed by `rest`.
  [[nodiscard]] platform::String getString(const platform::String& rest = {}) const;
  [[nodiscard]] const platform::ByteString& getUtf8ByteString() const;
  [[nodiscard]] const platform::Text& getText() const;

 private:
  friend struct detail::Access;
  explicit StaticString(detail::Ref<detail::StaticNode> n) noexcept : node_(std::move(n)) {}
  detail::Ref<detail::StaticNode> node_;  // null: the empty literal
};

// An element or attribute name known when the program is written.
class Tag {
 public:
  Tag() noexcept = default;
  explicit Tag(StaticString s) noexcept : s_(std::move(s)) {}
  explicit Tag(std::u32string_view s) : s_(s) {}
  [[nodiscard]] const StaticString& unTag() const noexcept { return s_; }

 private:
  StaticString s_;
};

// ---- Payloads -----------------------------------------------------------------------------------

// A payload string. The alternatives, made by the static functions of the same names:
//   Static             a literal, written in the form that suits the output
//   String, Text       text that the renderers escape
//   ByteString         bytes that the renderers write without escaping
//   PreEscaped x       x's `String` or `Text` written without escaping; any other x as it is
//   External x         script or style content: x's `String`, `Text` or `ByteString` written
//                      without escaping, or dropped whole when it holds "</"; any other x as it is
//   AppendChoiceString the first payload, then the second
//   EmptyChoiceString  nothing
class ChoiceString {
 public:
  enum class Kind : std::uint8_t {
    Static,
    String,
    Text,
    ByteString,
    PreEscaped,
    External,
    AppendChoiceString,
    EmptyChoiceString,
  };

  // The empty payload.
  ChoiceString() noexcept = default;
  // `String` s.
  explicit ChoiceString(std::u32string_view s);

  static ChoiceString Static(const StaticString& s);
  static ChoiceString String(platform::String s);
  static ChoiceString Text(platform::Text t);
  static ChoiceString ByteString(platform::ByteString b);
  static ChoiceString PreEscaped(ChoiceString x);
  static ChoiceString External(ChoiceString x);
  static ChoiceString AppendChoiceString(ChoiceString a, ChoiceString b);
  static ChoiceString EmptyChoiceString() noexcept { return {}; }
  // The payload that `make` computes when it is first needed (at most once, shared): how the
  // payload chains of lazy inputs are made. A failure of `make` is raised by every use.
  static ChoiceString deferred(std::function<ChoiceString()> make);

  // The alternative; computes a deferred payload.
  [[nodiscard]] Kind kind() const;
  // The fields, by alternative; asking for another alternative's field is a program fault.
  [[nodiscard]] const StaticString& staticString() const;
  [[nodiscard]] const platform::String& string() const;
  [[nodiscard]] const platform::Text& text() const;
  [[nodiscard]] const platform::ByteString& byteString() const;
  // The content of `PreEscaped` and `External`.
  [[nodiscard]] const ChoiceString& inner() const;
  // The two halves of `AppendChoiceString`.
  [[nodiscard]] const ChoiceString& first() const;
  [[nodiscard]] const ChoiceString& second() const;

 private:
  friend struct detail::Access;
  explicit ChoiceString(detail::ChoiceRef n) noexcept : node_(std::move(n)) {}
  [[nodiscard]] const detail::ChoiceNode* resolved() const;
  detail::ChoiceRef node_;  // null: the empty payload
};

// The value of an attribute.
class AttributeValue {
 public:
  AttributeValue() noexcept = default;
  explicit AttributeValue(ChoiceString c) noexcept : c_(std::move(c)) {}
  // `String` s.
  explicit AttributeValue(std::u32string_view s) : c_(s) {}
  [[nodiscard]] const ChoiceString& unAttributeValue() const noexcept { return c_; }

 private:
  ChoiceString c_;
};

// ---- Trees --------------------------------------------------------------------------------------

// The value type of a tree whose value is not known where it is looked at (the first tree of an
// `Append`); such a value is never read.
struct AnyValue {};

template <class A>
struct ParentView;
template <class A>
struct CustomParentView;
template <class A>
struct LeafView;
template <class A>
struct CustomLeafView;
template <class A>
struct ContentView;
template <class A>
struct CommentView;
template <class A>
struct AppendView;
template <class A>
struct AddAttributeView;
template <class A>
struct AddCustomAttributeView;
template <class A>
struct EmptyView;
// The alternative of a tree with its fields, in the order of `MarkupM<A>::Kind`.
template <class A>
using MarkupView = std::variant<ParentView<A>, CustomParentView<A>, LeafView<A>, CustomLeafView<A>,
                                ContentView<A>, CommentView<A>, AppendView<A>, AddAttributeView<A>,
                                AddCustomAttributeView<A>, EmptyView<A>>;

// The markup tree, carrying a value of type A. The alternatives, made by the static functions of
// the same names (fields in their order):
//   Parent(tag, open, close, content)     an element with a fixed name: open is "<name", close
//                                         "</name>"; written open, attributes, ">", content, close
//   CustomParent(tag, content)            an element with a run-time name
//   Leaf(tag, begin, end, value)          an element without content: begin "<name", end ">" or
//                                         " />"
//   CustomLeaf(tag, close, value)         the same with a run-time name; close: " />"
//   Content(payload, value)               text content
//   Comment(payload, value)               a comment
//   Append(first, second)                 first (of any value type), then second
//   AddAttribute(rawName, key, value, tree)   an attribute for the elements of tree; key is the
//                                         ready text ` name="`
//   AddCustomAttribute(name, value, tree) an attribute with a run-time name
//   Empty(value)                          nothing
// A tree's value is that of its last step (`markupValue`).
template <class A>
class MarkupM {
 public:
  using value_type = A;
  enum class Kind : std::uint8_t {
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
  };

  // `Empty` holding a default value.
  MarkupM()
    requires std::default_initializable<A>
      : MarkupM(Empty(A())) {}
  // `Content` (`String` s) with the unit value.
  explicit MarkupM(std::u32string_view s)
    requires std::same_as<A, platform::Unit>;

  static MarkupM Parent(StaticString tag, StaticString open, StaticString close, MarkupM content);
  static MarkupM CustomParent(ChoiceString tag, MarkupM content);
  static MarkupM Leaf(StaticString tag, StaticString begin, StaticString end, A value = A());
  static MarkupM CustomLeaf(ChoiceString tag, bool close, A value = A());
  static MarkupM Content(ChoiceString payload, A value = A());
  static MarkupM Comment(ChoiceString payload, A value = A());
  template <class B>
  static MarkupM Append(const MarkupM<B>& first, MarkupM second);
  static MarkupM AddAttribute(StaticString rawName, StaticString key, ChoiceString value,
                              MarkupM tree);
  static MarkupM AddCustomAttribute(ChoiceString name, ChoiceString value, MarkupM tree);
  static MarkupM Empty(A value = A());
  // The tree that `make` computes when it is first needed (at most once, shared): how the
  // content chains of lazy inputs are made. A failure of `make` is raised by every use.
  static MarkupM deferred(std::function<MarkupM()> make);

  // The alternative; computes a deferred tree.
  [[nodiscard]] Kind kind() const;
  // The alternative with its fields.
  [[nodiscard]] MarkupView<A> view() const;

 private:
  template <class>
  friend class MarkupM;
  friend struct detail::Access;
  explicit MarkupM(detail::NodeRef n) noexcept : node_(std::move(n)) {}
  detail::NodeRef node_;
};

// The fields of each alternative.
template <class A>
struct ParentView {
  StaticString tag, open, close;
  MarkupM<A> content;
};
template <class A>
struct CustomParentView {
  ChoiceString tag;
  MarkupM<A> content;
};
template <class A>
struct LeafView {
  StaticString tag, begin, end;
  A value;
};
template <class A>
struct CustomLeafView {
  ChoiceString tag;
  bool close;
  A value;
};
template <class A>
struct ContentView {
  ChoiceString payload;
  A value;
};
template <class A>
struct CommentView {
  ChoiceString payload;
  A value;
};
template <class A>
struct AppendView {
  MarkupM<AnyValue> first;
  MarkupM<A> second;
};
template <class A>
struct AddAttributeView {
  StaticString rawName, key;
  ChoiceString value;
  MarkupM<A> tree;
};
template <class A>
struct AddCustomAttributeView {
  ChoiceString name, value;
  MarkupM<A> tree;
};
template <class A>
struct EmptyView {
  A value;
};
// The tree's value: of the content (`Parent`, `CustomParent`), of the second tree (`Append`), of
// the inner tree (attributes), the node's own (the others). Follows one path down the tree.
template <class A>
  requires(!std::same_as<A, AnyValue>)
[[nodiscard]] A markupValue(const MarkupM<A>& t);

// ---- Attributes ---------------------------------------------------------------------------------

// An attribute ready to be attached: applied to a tree, it wraps the tree in the attribute nodes
// it stands for. `a <> b` (`platform::append`) attaches a first, then b; the empty attribute
// (`Attribute()`, `platform::mempty`) leaves the tree as it is.
class Attribute {
 public:
  Attribute() noexcept = default;

  template <class A>
  MarkupM<A> operator()(MarkupM<A> t) const;

 private:
  friend struct detail::Access;
  struct Entry {
    bool custom;
    StaticString rawName, key;  // AddAttribute
    ChoiceString name;          // AddCustomAttribute
    ChoiceString value;
  };
  explicit Attribute(std::shared_ptr<const std::vector<Entry>> e) noexcept
      : entries_(std::move(e)) {}
  std::shared_ptr<const std::vector<Entry>> entries_;  // null: no attribute
};

// The interface of what an attribute can be attached to (`!`): trees, and functions whose result
// is a tree (`std::function`; `attach` also takes any other callable).
template <class H>
struct Attributable;

template <class A>
struct Attributable<MarkupM<A>> {
  static MarkupM<A> attach(const MarkupM<A>& t, const Attribute& a) { return a(t); }
};

// `!`: h with the attribute attached. Attached to a tree, the attribute's nodes stand above the
// whole tree, so above an element they belong to that element; attached to a function, the
// function's results carry it. (t ! a1) ! a2 puts a2's node outside a1's.
template <class H>
[[nodiscard]] auto attach(const H& h, const Attribute& a);

// `!?`: h with the attribute attached when the condition holds, h itself when it does not (the
// attribute is not looked at then).
template <class H>
[[nodiscard]] auto attachIf(const H& h, const std::pair<bool, Attribute>& conditional);

// ---- Building operations ------------------------------------------------------------------------

// Content: `Content` of the payload, with the unit value. The lazy forms make one `Content` node
// per chunk, joined by `Append` and ending in `Empty`, each made when a walk reaches it.
[[nodiscard]] MarkupM<platform::Unit> text(platform::Text t);
[[nodiscard]] MarkupM<platform::Unit> preEscapedText(platform::Text t);
[[nodiscard]] MarkupM<platform::Unit> lazyText(platform::LazyText t);
[[nodiscard]] MarkupM<platform::Unit> preEscapedLazyText(platform::LazyText t);
[[nodiscard]] MarkupM<platform::Unit> textBuilder(const platform::TextBuilder& b);
[[nodiscard]] MarkupM<platform::Unit> preEscapedTextBuilder(const platform::TextBuilder& b);
[[nodiscard]] MarkupM<platform::Unit> string(platform::String s);
[[nodiscard]] MarkupM<platform::Unit> preEscapedString(platform::String s);
[[nodiscard]] MarkupM<platform::Unit> unsafeByteString(platform::ByteString b);
[[nodiscard]] MarkupM<platform::Unit> unsafeLazyByteString(platform::LazyByteString b);

// Comments, their payloads marked pre-escaped; a lazy input makes one comment whose payload is a
// chain of its chunks.
[[nodiscard]] MarkupM<platform::Unit> textComment(platform::Text t);
[[nodiscard]] MarkupM<platform::Unit> lazyTextComment(platform::LazyText t);
[[nodiscard]] MarkupM<platform::Unit> stringComment(platform::String s);
[[nodiscard]] MarkupM<platform::Unit> unsafeByteStringComment(platform::ByteString b);
[[nodiscard]] MarkupM<platform::Unit> unsafeLazyByteStringComment(platform::LazyByteString b);

// Names: from a text (its characters decoded on each use of the string form, the text itself as
// the text form) and from characters (the same as `Tag(s)`).
[[nodiscard]] Tag textTag(platform::Text t);
[[nodiscard]] Tag stringTag(platform::String s);

// Attribute values; the lazy forms are payload chains of their chunks.
[[nodiscard]] AttributeValue textValue(platform::Text t);
[[nodiscard]] AttributeValue preEscapedTextValue(platform::Text t);
[[nodiscard]] AttributeValue lazyTextValue(platform::LazyText t);
[[nodiscard]] AttributeValue preEscapedLazyTextValue(platform::LazyText t);
[[nodiscard]] AttributeValue textBuilderValue(const platform::TextBuilder& b);
[[nodiscard]] AttributeValue preEscapedTextBuilderValue(const platform::TextBuilder& b);
[[nodiscard]] AttributeValue stringValue(platform::String s);
[[nodiscard]] AttributeValue preEscapedStringValue(platform::String s);
[[nodiscard]] AttributeValue unsafeByteStringValue(platform::ByteString b);
[[nodiscard]] AttributeValue unsafeLazyByteStringValue(platform::LazyByteString b);

// An element with a run-time name; `customLeaf` ends in " />" when `close` holds.
template <class A>
[[nodiscard]] MarkupM<A> customParent(const Tag& name, MarkupM<A> content);
[[nodiscard]] MarkupM<platform::Unit> customLeaf(const Tag& name, bool close);
// An attribute with a fixed name: the bare name and the ready key text (` name="`), stored as
// given.
[[nodiscard]] Attribute attribute(const Tag& rawName, const Tag& key, const AttributeValue& value);
// An attribute with a run-time (bare) name; the renderers add the space, "=" and the quotes.
[[nodiscard]] Attribute customAttribute(const Tag& name, const AttributeValue& value);
// `customAttribute` of the name after the shared literal "data-".
[[nodiscard]] Attribute dataAttribute(const Tag& name, const AttributeValue& value);

// The tree reduced to its text content: elements, attributes and comments go, `Content` nodes
// stay, and the others become `Empty` of their value; the value is kept.
template <class A>
[[nodiscard]] MarkupM<A> contents(const MarkupM<A>& t);
// The tree with every `Content` payload p made `External` p; attribute values and comments are
// not marked.
template <class A>
[[nodiscard]] MarkupM<A> external(const MarkupM<A>& t);
// Whether the tree holds no element and only empty text (comments included). Stops at the
// first element or non-empty payload.
template <class A>
[[nodiscard]] bool null(const MarkupM<A>& t);

// ===============================================================================================
// Implementation

namespace detail {

// The nodes behind the handles.
class StaticChoice : public ChoiceNode {
 public:
  explicit StaticChoice(StaticString v) : ChoiceNode(ChoiceKind::Static), s(std::move(v)) {}
  StaticString s;
};
class StringChoice : public ChoiceNode {
 public:
  explicit StringChoice(platform::String v) : ChoiceNode(ChoiceKind::String), s(std::move(v)) {}
  platform::String s;
};
class TextChoice : public ChoiceNode {
 public:
  explicit TextChoice(platform::Text v) : ChoiceNode(ChoiceKind::Text), t(std::move(v)) {}
  platform::Text t;
};
class BytesChoice : public ChoiceNode {
 public:
  explicit BytesChoice(platform::ByteString v)
      : ChoiceNode(ChoiceKind::ByteString), b(std::move(v)) {}
  platform::ByteString b;
};
// PreEscaped and External.
class WrapChoice : public ChoiceNode {
 public:
  WrapChoice(ChoiceKind k, ChoiceString v) : ChoiceNode(k), x(std::move(v)) {}
  ChoiceString x;
};
class AppendChoice : public ChoiceNode {
 public:
  AppendChoice(ChoiceString x, ChoiceString y)
      : ChoiceNode(ChoiceKind::AppendChoiceString), a(std::move(x)), b(std::move(y)) {}
  ChoiceString a, b;
};
class DeferredChoice : public ChoiceNode {
 public:
  explicit DeferredChoice(std::function<ChoiceString()> f)
      : ChoiceNode(ChoiceKind::Deferred), v(std::move(f)) {}
  platform::Lazy<ChoiceString> v;
};

class ParentNode : public MarkupNode {
 public:
  ParentNode(StaticString t, StaticString o, StaticString c, NodeRef n)
      : MarkupNode(MarkupKind::Parent),
        tag(std::move(t)),
        open(std::move(o)),
        close(std::move(c)),
        content(std::move(n)) {}
  StaticString tag, open, close;
  NodeRef content;
};
class CustomParentNode : public MarkupNode {
 public:
  CustomParentNode(ChoiceString t, NodeRef n)
      : MarkupNode(MarkupKind::CustomParent), tag(std::move(t)), content(std::move(n)) {}
  ChoiceString tag;
  NodeRef content;
};
class LeafNode : public MarkupNode {
 public:
  LeafNode(StaticString t, StaticString b, StaticString e, BoxRef v)
      : MarkupNode(MarkupKind::Leaf),
        tag(std::move(t)),
        begin(std::move(b)),
        end(std::move(e)),
        value(std::move(v)) {}
  StaticString tag, begin, end;
  BoxRef value;
};
class CustomLeafNode : public MarkupNode {
 public:
  CustomLeafNode(ChoiceString t, bool c, BoxRef v)
      : MarkupNode(MarkupKind::CustomLeaf), tag(std::move(t)), value(std::move(v)), close(c) {}
  ChoiceString tag;
  BoxRef value;
  bool close;
};
// Content and Comment.
class TextNode : public MarkupNode {
 public:
  TextNode(MarkupKind k, ChoiceString p, BoxRef v)
      : MarkupNode(k), payload(std::move(p)), value(std::move(v)) {}
  ChoiceString payload;
  BoxRef value;
};
class AppendNode : public MarkupNode {
 public:
  AppendNode(NodeRef a, NodeRef b)
      : MarkupNode(MarkupKind::Append), first(std::move(a)), second(std::move(b)) {}
  NodeRef first, second;
};
class AttributeNode : public MarkupNode {
 public:
  AttributeNode(StaticString r, StaticString k, ChoiceString v, NodeRef t)
      : MarkupNode(MarkupKind::AddAttribute),
        rawName(std::move(r)),
        key(std::move(k)),
        value(std::move(v)),
        tree(std::move(t)) {}
  StaticString rawName, key;
  ChoiceString value;
  NodeRef tree;
};
class CustomAttributeNode : public MarkupNode {
 public:
  CustomAttributeNode(ChoiceString n, ChoiceString v, NodeRef t)
      : MarkupNode(MarkupKind::AddCustomAttribute),
        name(std::move(n)),
        value(std::move(v)),
        tree(std::move(t)) {}
  ChoiceString name, value;
  NodeRef tree;
};
class EmptyNode : public MarkupNode {
 public:
  explicit EmptyNode(BoxRef v) : MarkupNode(MarkupKind::Empty), value(std::move(v)) {}
  BoxRef value;
};
class DeferredNode : public MarkupNode {
 public:
  explicit DeferredNode(std::function<NodeRef()> f)
      : MarkupNode(MarkupKind::Deferred), v(std::move(f)) {}
  platform::Lazy<NodeRef> v;
};

// The node a handle stands for, deferred nodes computed and looked through.
[[nodiscard]] const MarkupNode* resolveDeferred(const MarkupNode* n);
[[nodiscard]] const ChoiceNode* resolveDeferred(const ChoiceNode* n);
[[nodiscard]] inline const MarkupNode* resolve(const MarkupNode* n) {
  return n->kind() == MarkupKind::Deferred ? resolveDeferred(n) : n;
}
[[nodiscard]] inline const ChoiceNode* resolve(const ChoiceNode* n) {
  return n != nullptr && n->kind() == ChoiceKind::Deferred ? resolveDeferred(n) : n;
}

// `Empty` of the unit value: one process-wide node.
[[nodiscard]] NodeRef emptyUnit() noexcept;

// The value box of a tree (null for the unit value).
[[nodiscard]] const ValueBox* valueOf(const MarkupNode* n);
[[nodiscard]] NodeRef contentsOf(const NodeRef& n);
[[nodiscard]] NodeRef externalOf(const NodeRef& n);
[[nodiscard]] bool nullOf(const MarkupNode* n);

template <class A>
BoxRef boxOf(A v) {
  if constexpr (std::is_same_v<A, platform::Unit> || std::is_same_v<A, AnyValue>) {
    return {};
  } else {
    return makeInArena<Box<A>>(std::move(v));
  }
}

template <class A>
A unbox(const ValueBox* b) {
  if constexpr (std::is_same_v<A, platform::Unit>) {
    return platform::unit;
  } else if constexpr (std::is_same_v<A, AnyValue>) {
    return AnyValue{};
  } else {
    return static_cast<const Box<A>*>(b)->value;
  }
}

struct Access {
  template <class A>
  static const NodeRef& node(const MarkupM<A>& t) noexcept {
    return t.node_;
  }
  template <class A>
  static MarkupM<A> tree(NodeRef n) noexcept {
    return MarkupM<A>(std::move(n));
  }
  static const ChoiceRef& node(const ChoiceString& c) noexcept { return c.node_; }
  static ChoiceString choice(ChoiceRef n) noexcept { return ChoiceString(std::move(n)); }
  static const StaticNode* node(const StaticString& s) noexcept { return s.node_.get(); }
  static StaticString fromText(platform::Text t);
  using Entry = Attribute::Entry;
  static Attribute attribute(Entry e);
  static const std::vector<Entry>* entries(const Attribute& a) noexcept { return a.entries_.get(); }
  static Attribute attribute(std::shared_ptr<const std::vector<Entry>> e) noexcept {
    return Attribute(std::move(e));
  }
};

template <class Node, class... Args>
NodeRef makeNode(Args&&... args) {
  return makeInArena<Node>(std::forward<Args>(args)...);
}

// A callable with an attribute attached to each of its results.
template <class F>
struct Attached {
  F f;
  Attribute a;
  template <class... Xs>
  auto operator()(Xs&&... xs) const {
    return text_tagweave_internal::attach(std::invoke(f, std::forward<Xs>(xs)...), a);
  }
};

template <class T>
struct IsMarkupM : std::false_type {};
template <class A>
struct IsMarkupM<MarkupM<A>> : std::true_type {};

}  // namespace detail

template <class R, class... Args>
struct Attributable<std::function<R(Args...)>> {
  static std::function<R(Args...)> attach(const std::function<R(Args...)>& f, const Attribute& a) {
    return detail::Attached<std::function<R(Args...)>>{f, a};
  }
};

template <class A>
MarkupM<A>::MarkupM(std::u32string_view s)
  requires std::same_as<A, platform::Unit>
    : MarkupM(Content(ChoiceString(s))) {}

template <class A>
MarkupM<A> MarkupM<A>::Parent(StaticString tag, StaticString open, StaticString close,
                              MarkupM content) {
  return MarkupM(detail::makeNode<detail::ParentNode>(std::move(tag), std::move(open),
                                                      std::move(close), std::move(content.node_)));
}
template <class A>
MarkupM<A> MarkupM<A>::CustomParent(ChoiceString tag, MarkupM content) {
  return MarkupM(
      detail::makeNode<detail::CustomParentNode>(std::move(tag), std::move(content.node_)));
}
template <class A>
MarkupM<A> MarkupM<A>::Leaf(StaticString tag, StaticString begin, StaticString end, A value) {
  return MarkupM(detail::makeNode<detail::LeafNode>(
      std::move(tag), std::move(begin), std::move(end), detail::boxOf(std::move(value))));
}
template <class A>
MarkupM<A> MarkupM<A>::CustomLeaf(ChoiceString tag, bool close, A value) {
  return MarkupM(detail::makeNode<detail::CustomLeafNode>(std::move(tag), close,
                                                          detail::boxOf(std::move(value))));
}
template <class A>
MarkupM<A> MarkupM<A>::Content(ChoiceString payload, A value) {
  return MarkupM(detail::makeNode<detail::TextNode>(detail::MarkupKind::Content, std::move(payload),
                                                    detail::boxOf(std::move(value))));
}
template <class A>
MarkupM<A> MarkupM<A>::Comment(ChoiceString payload, A value) {
  return MarkupM(detail::makeNode<detail::TextNode>(detail::MarkupKind::Comment, std::move(payload),
                                                    detail::boxOf(std::move(value))));
}
template <class A>
template <class B>
MarkupM<A> MarkupM<A>::Append(const MarkupM<B>& first, MarkupM second) {
  return MarkupM(detail::makeNode<detail::AppendNode>(first.node_, std::move(second.node_)));
}
template <class A>
MarkupM<A> MarkupM<A>::AddAttribute(StaticString rawName, StaticString key, ChoiceString value,
                                    MarkupM tree) {
  return MarkupM(detail::makeNode<detail::AttributeNode>(std::move(rawName), std::move(key),
                                                         std::move(value), std::move(tree.node_)));
}
template <class A>
MarkupM<A> MarkupM<A>::AddCustomAttribute(ChoiceString name, ChoiceString value, MarkupM tree) {
  return MarkupM(detail::makeNode<detail::CustomAttributeNode>(std::move(name), std::move(value),
                                                               std::move(tree.node_)));
}
template <class A>
MarkupM<A> MarkupM<A>::Empty(A value) {
  if constexpr (std::is_same_v<A, platform::Unit>) {
    return MarkupM(detail::emptyUnit());
  } else {
    return MarkupM(detail::makeNode<detail::EmptyNode>(detail::boxOf(std::move(value))));
  }
}
template <class A>
MarkupM<A> MarkupM<A>::deferred(std::function<MarkupM()> make) {
  return MarkupM(detail::makeNode<detail::DeferredNode>(
      [make = std::move(make)]() -> detail::NodeRef { return make().node_; }));
}

template <class A>
typename MarkupM<A>::Kind MarkupM<A>::kind() const {
  return static_cast<Kind>(detail::resolve(node_.get())->kind());
}

template <class A>
MarkupView<A> MarkupM<A>::view() const {
  using namespace detail;
  const MarkupNode* n = resolve(node_.get());
  auto sub = [](const NodeRef& r) { return MarkupM<A>(r); };
  switch (n->kind()) {
    case MarkupKind::Parent: {
      const auto& x = static_cast<const ParentNode&>(*n);
      return ParentView<A>{x.tag, x.open, x.close, sub(x.content)};
    }
    case MarkupKind::CustomParent: {
      const auto& x = static_cast<const CustomParentNode&>(*n);
      return CustomParentView<A>{x.tag, sub(x.content)};
    }
    case MarkupKind::Leaf: {
      const auto& x = static_cast<const LeafNode&>(*n);
      return LeafView<A>{x.tag, x.begin, x.end, unbox<A>(x.value.get())};
    }
    case MarkupKind::CustomLeaf: {
      const auto& x = static_cast<const CustomLeafNode&>(*n);
      return CustomLeafView<A>{x.tag, x.close, unbox<A>(x.value.get())};
    }
    case MarkupKind::Content: {
      const auto& x = static_cast<const TextNode&>(*n);
      return ContentView<A>{x.payload, unbox<A>(x.value.get())};
    }
    case MarkupKind::Comment: {
      const auto& x = static_cast<const TextNode&>(*n);
      return CommentView<A>{x.payload, unbox<A>(x.value.get())};
    }
    case MarkupKind::Append: {
      const auto& x = static_cast<const AppendNode&>(*n);
      return AppendView<A>{MarkupM<AnyValue>(x.first), sub(x.second)};
    }
    case MarkupKind::AddAttribute: {
      const auto& x = static_cast<const AttributeNode&>(*n);
      return AddAttributeView<A>{x.rawName, x.key, x.value, sub(x.tree)};
    }
    case MarkupKind::AddCustomAttribute: {
      const auto& x = static_cast<const CustomAttributeNode&>(*n);
      return AddCustomAttributeView<A>{x.name, x.value, sub(x.tree)};
    }
    case MarkupKind::Empty:
    case MarkupKind::Deferred:
      break;
  }
  return EmptyView<A>{unbox<A>(static_cast<const EmptyNode*>(n)->value.get())};
}

template <class A>
  requires(!std::same_as<A, AnyValue>)
A markupValue(const MarkupM<A>& t) {
  return detail::unbox<A>(detail::valueOf(detail::Access::node(t).get()));
}

template <class A>
MarkupM<A> Attribute::operator()(MarkupM<A> t) const {
  if (!entries_) return t;
  for (const Entry& e : *entries_) {
    t = e.custom ? MarkupM<A>::AddCustomAttribute(e.name, e.value, std::move(t))
                 : MarkupM<A>::AddAttribute(e.rawName, e.key, e.value, std::move(t));
  }
  return t;
}

template <class H>
auto attach(const H& h, const Attribute& a) {
  if constexpr (requires { Attributable<H>::attach(h, a); }) {
    return Attributable<H>::attach(h, a);
  } else {
    static_assert(std::is_copy_constructible_v<H>, "attach takes a tree or a function");
    return detail::Attached<H>{h, a};
  }
}

template <class H>
auto attachIf(const H& h, const std::pair<bool, Attribute>& conditional) {
  if constexpr (requires { Attributable<H>::attach(h, conditional.second); }) {
    if (!conditional.first) return h;
    return Attributable<H>::attach(h, conditional.second);
  } else {
    // A plain callable gets one wrapper type either way; the empty attribute changes nothing.
    return detail::Attached<H>{h, conditional.first ? conditional.second : Attribute()};
  }
}

template <class A>
MarkupM<A> customParent(const Tag& name, MarkupM<A> content) {
  return MarkupM<A>::CustomParent(ChoiceString::Static(name.unTag()), std::move(content));
}

template <class A>
MarkupM<A> contents(const MarkupM<A>& t) {
  return detail::Access::tree<A>(detail::contentsOf(detail::Access::node(t)));
}

template <class A>
MarkupM<A> external(const MarkupM<A>& t) {
  return detail::Access::tree<A>(detail::externalOf(detail::Access::node(t)));
}

template <class A>
bool null(const MarkupM<A>& t) {
  return detail::nullOf(detail::Access::node(t).get());
}

// ---- Standard interfaces ------------------------------------------------------------------------

struct MarkupMK {
  template <class A>
  using of = MarkupM<A>;
};

}  // namespace text_tagweave_internal

namespace platform {

template <class A>
struct KindOf<text_tagweave_internal::MarkupM<A>> {
  using type = text_tagweave_internal::MarkupMK;
  using value = A;
};

// fmap f t = Append t (Empty (f value)); x <$ t = Append t (Empty x).
template <>
struct Functor<text_tagweave_internal::MarkupMK> {
  template <class A>
  using M = text_tagweave_internal::MarkupM<A>;

  template <class F, class A>
  static auto fmap(F&& f, const M<A>& t) {
    using B = ResultOf<F, A>;
    return M<B>::Append(t, M<B>::Empty(f(text_tagweave_internal::markupValue(t))));
  }
  template <class B, class A>
  static M<B> replace(const B& x, const M<A>& t) {
    return M<B>::Append(t, M<B>::Empty(x));
  }
};

// pure x = Empty x; tf <*> tx = Append (Append tf tx) (Empty (f x)); liftA2 f ta tb =
// (fmap f ta) <*> tb; ta *> tb = Append ta tb; ta <* tb = (Append ta (Empty k)) <*> tb, k giving
// ta's value.
template <>
struct Applicative<text_tagweave_internal::MarkupMK> {
  template <class A>
  using M = text_tagweave_internal::MarkupM<A>;

  template <class A>
  static M<std::decay_t<A>> pure(A&& a) {
    return M<std::decay_t<A>>::Empty(std::forward<A>(a));
  }
  template <class F, class A>
  static auto ap(const M<F>& tf, const M<A>& tx) {
    using B = ResultOf<const F&, A>;
    const F f = text_tagweave_internal::markupValue(tf);
    const A x = text_tagweave_internal::markupValue(tx);
    return M<B>::Append(M<A>::Append(tf, tx), M<B>::Empty(f(x)));
  }
  template <class F, class A, class B>
  static auto liftA2(F f, const M<A>& ta, const M<B>& tb) {
    using C = ResultOf<F, A, B>;
    A a = text_tagweave_internal::markupValue(ta);
    std::function<C(const B&)> g = [f, a](const B& b) -> C { return f(a, b); };
    return ap(M<std::function<C(const B&)>>::Append(ta, M<std::function<C(const B&)>>::Empty(g)),
              tb);
  }
  template <class A, class B>
  static M<B> then(const M<A>& ta, const M<B>& tb) {
    return M<B>::Append(ta, tb);
  }
  template <class A, class B>
  static M<A> thenLeft(const M<A>& ta, const M<B>& tb) {
    A a = text_tagweave_internal::markupValue(ta);
    std::function<A(const B&)> k = [a](const B&) { return a; };
    using K = std::function<A(const B&)>;
    return ap(M<K>::Append(ta, M<K>::Empty(k)), tb);
  }
};

// return x = Empty x; t >>= f = Append t (f value); t >> u = Append t u.
template <>
struct Monad<text_tagweave_internal::MarkupMK> {
  template <class A>
  using M = text_tagweave_internal::MarkupM<A>;

  template <class A, class F>
  static auto bind(const M<A>& t, F&& f) {
    using R = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = typename R::value_type;
    return M<B>::Append(t, f(text_tagweave_internal::markupValue(t)));
  }
  template <class A, class B>
  static M<B> then(const M<A>& t, const M<B>& u) {
    return M<B>::Append(t, u);
  }
};

// x <> y = Append x y; sconcat and mconcat end in `Empty` of the value type's mempty.
template <IsMonoid A>
struct Semigroup<text_tagweave_internal::MarkupM<A>> {
  using M = text_tagweave_internal::MarkupM<A>;
  static M append(const M& x, const M& y) { return M::Append(x, y); }
  template <class Range>
  static M sconcat(const Range& xs) {
    return Monoid<M>::mconcat(xs);
  }
};
template <IsMonoid A>
struct Monoid<text_tagweave_internal::MarkupM<A>> {
  using M = text_tagweave_internal::MarkupM<A>;
  static M mempty() { return M::Empty(platform::mempty<A>()); }
  template <class Range>
  static M mconcat(const Range& xs) {
    std::vector<M> items(std::begin(xs), std::end(xs));
    M acc = mempty();
    for (std::size_t i = items.size(); i-- > 0;) acc = M::Append(items[i], std::move(acc));
    return acc;
  }
};

// x <> y = AppendChoiceString x y; sconcat leaves the last element alone, mconcat ends in
// EmptyChoiceString.
template <>
struct Semigroup<text_tagweave_internal::ChoiceString> {
  using C = text_tagweave_internal::ChoiceString;
  static C append(const C& x, const C& y) { return C::AppendChoiceString(x, y); }
  template <class Range>
  static C sconcat(const Range& xs) {
    std::vector<C> items(std::begin(xs), std::end(xs));
    FOUNDRY_ASSERT(!items.empty());
    C acc = items.back();
    for (std::size_t i = items.size() - 1; i-- > 0;)
      acc = C::AppendChoiceString(items[i], std::move(acc));
    return acc;
  }
};
template <>
struct Monoid<text_tagweave_internal::ChoiceString> {
  using C = text_tagweave_internal::ChoiceString;
  static C mempty() { return {}; }
  template <class Range>
  static C mconcat(const Range& xs) {
    std::vector<C> items(std::begin(xs), std::end(xs));
    C acc;
    for (std::size_t i = items.size(); i-- > 0;)
      acc = C::AppendChoiceString(items[i], std::move(acc));
    return acc;
  }
};

template <>
struct Semigroup<text_tagweave_internal::AttributeValue> {
  using V = text_tagweave_internal::AttributeValue;
  using C = text_tagweave_internal::ChoiceString;
  static V append(const V& x, const V& y) {
    return V(C::AppendChoiceString(x.unAttributeValue(), y.unAttributeValue()));
  }
  template <class Range>
  static V sconcat(const Range& xs) {
    std::vector<C> items;
    for (const V& x : xs) items.push_back(x.unAttributeValue());
    return V(Semigroup<C>::sconcat(items));
  }
};
template <>
struct Monoid<text_tagweave_internal::AttributeValue> {
  using V = text_tagweave_internal::AttributeValue;
  using C = text_tagweave_internal::ChoiceString;
  static V mempty() { return {}; }
  template <class Range>
  static V mconcat(const Range& xs) {
    std::vector<C> items;
    for (const V& x : xs) items.push_back(x.unAttributeValue());
    return V(Monoid<C>::mconcat(items));
  }
};

// a <> b attaches a first, then b.
template <>
struct Semigroup<text_tagweave_internal::Attribute> {
  static text_tagweave_internal::Attribute append(const text_tagweave_internal::Attribute& a,
                                                  const text_tagweave_internal::Attribute& b);
};
template <>
struct Monoid<text_tagweave_internal::Attribute> {
  static text_tagweave_internal::Attribute mempty() { return {}; }
};

}  // namespace platform
}  // namespace foundry
