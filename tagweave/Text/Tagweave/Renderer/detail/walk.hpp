// The tree walk shared by the four renderers. Not to be included directly: each renderer's
// source includes it.
//
// A walk is a loop over an explicit stack of work items: trees still to walk, pending attribute
// lists to write, payloads, and writes (a literal, a static text, escaped or verbatim characters,
// bytes). A tree item expands into the items of its alternative, pushed in reverse order of
// output; a write item writes what fits and stays on top until it is done, so a walk into
// buffers stops when one is full and goes on from the same item in the next.
//
// Pending attributes are cells of a list (an attribute node and the index of the cell after it)
// in one vector: entering an attribute node adds a cell in front of the list the walk carries. A
// tree item remembers how many cells there were when it was pushed, and popping it drops the
// cells made since, which no item left on the stack refers to.
//
// Script content: an `External` `String`, `Text` or `ByteString` that passes the "</" test but
// whose output ends with "<" is held back until the next output unit is known; if it is "/" the
// held payload is dropped, otherwise (and at the end) it is written first. A held payload
// followed by another such payload stays held with it, since dropping the second would put the
// first next to what follows. So no "</" is made by External content, whether the body is split
// over several payloads or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/bytes/builder.hpp>
#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/text/html_utf8.hpp>
#include <platform/text/text.hpp>

#include "Text/Tagweave/Internal.hpp"

namespace foundry::text_tagweave_internal::detail {

using platform::Char;
using platform::Word8;

enum class Target : std::uint8_t { String, Pretty, Text, Utf8 };

// The byte-string decoder of the Text renderer.
using Decoder = std::function<platform::Text(const platform::ByteString&)>;

// The cache lines fetched ahead at and below the root of the next tree of a list (UTF-8).
inline constexpr std::uintptr_t kAheadLines = 32;

// Byte-string payloads longer than this are handed over as chunks of their own (Utf8).
inline constexpr std::size_t kCopyThreshold = 8160;

// The walk's stack of items (trivially copyable), whose pushes are inline.
template <class I>
class ItemStack {
  static_assert(std::is_trivially_copyable_v<I>);

 public:
  ItemStack() = default;
  ItemStack(ItemStack&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)),
        size_(std::exchange(o.size_, 0)),
        cap_(std::exchange(o.cap_, 0)) {}
  ItemStack& operator=(ItemStack&&) = delete;
  ~ItemStack() { std::free(data_); }

  void reserve(std::size_t n) {
    if (n <= cap_) return;
    void* p = std::realloc(data_, n * sizeof(I));
    if (p == nullptr) throw std::bad_alloc();
    data_ = static_cast<I*>(p);
    cap_ = n;
  }
  [[gnu::always_inline]] void push_back(const I& it) {
    if (size_ == cap_) [[unlikely]] reserve(cap_ < 16 ? 16 : 2 * cap_);
    data_[size_++] = it;
  }
  [[nodiscard]] I& back() noexcept { return data_[size_ - 1]; }
  void pop_back() noexcept { --size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }

 private:
  I* data_ = nullptr;
  std::size_t size_ = 0, cap_ = 0;
};

template <Target T>
class Walk {
 public:
  static constexpr bool kChars = T == Target::String || T == Target::Pretty;

  enum class Stop : std::uint8_t { Done, Full, Insert };

  // A walk of a tree, and of one payload.
  explicit Walk(NodeRef root, std::shared_ptr<const Decoder> d = nullptr)
      : root_(std::move(root)), decoder_(std::move(d)) {
    stack_.reserve(64);
    pushTree(root_.get(), kNone, 0);
  }
  explicit Walk(ChoiceRef payload, std::shared_ptr<const Decoder> d = nullptr)
      : payloadRoot_(std::move(payload)), decoder_(std::move(d)) {
    stack_.reserve(16);
    push(Item{Op::Payload, 0, kNone, 0, 0, payloadRoot_.get(), 0});
  }

  // Character targets: the whole output, appended to out.
  void runInto(platform::String& out)
    requires kChars
  {
    out_ = &out;
    loop();
  }

  // Byte targets: writes from p up to end. `Done` ends the output at next(); `Full` asks for a
  // buffer of at least room() bytes after next(); `Insert` hands over chunk() after next().
  Stop run(Word8* p, Word8* end)
    requires(!kChars)
  {
    p_ = p;
    end_ = end;
    return loop();
  }
  [[nodiscard]] Word8* next() const noexcept { return p_; }
  [[nodiscard]] std::size_t room() const noexcept { return room_; }
  [[nodiscard]] platform::ByteString takeChunk() noexcept { return std::move(chunk_); }

 private:
  enum class Op : std::uint8_t {
    Tree,       // p: a tree node; attrs, mark, depth
    Attrs,      // attrs: the first cell of a pending list
    Payload,    // p: a payload node (null: empty)
    Static,     // p: a StaticString
    Lit,        // p, n: ASCII bytes
    Copy,       // p, n: bytes of a static text (and of a byte string, Utf8)
    CopyChars,  // p, n: UTF-8 text written as it is
    EscText,    // p, n: UTF-8 text, escaped
    EscString,  // p, n: characters, escaped
    RawString,  // p, n: characters written as they are
    Latin1,     // p, n: bytes, each the character of its code (String, Pretty)
    Insert,     // p: a ByteString handed over as a chunk of its own (Utf8); n: its size
    Indent,     // n: spaces (Pretty)
  };
  static constexpr std::uint8_t kStarted = 1;   // the held-back rules were applied
  static constexpr std::uint8_t kHoldable = 2;  // External content that passed its test
  static constexpr std::uint8_t kOwns = 4;      // writes owned_.back()
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  struct Item {
    Op op;
    std::uint8_t flags;
    std::uint32_t attrs;
    std::uint32_t mark;
    std::uint32_t depth;
    const void* p;
    std::size_t n;
  };
  struct Cell {
    const MarkupNode* attr;
    std::uint32_t next;
  };
  struct Held {
    Op op;
    const void* p;
    std::size_t n;
    bool owns;
    platform::Text text;  // the decoded byte string it writes, when it owns one
  };

  static constexpr std::string_view kLt = "<", kGt = ">", kGtNl = ">\n", kEndOpen = "</",
                                    kSelfClose = " />", kSelfCloseNl = " />\n",
                                    kCommentOpen = "<!-- ", kCommentClose = " -->",
                                    kCommentCloseNl = " -->\n", kEqQuote = "=\"", kQuote = "\"",
                                    kSpace = " ", kNl = "\n";

  [[gnu::always_inline]] void push(const Item& it) { stack_.push_back(it); }
  // Trees and payloads are fetched when pushed, so that the node is in cache by the time the
  // walk reaches it: a rendering is bound by the loads of nodes scattered over memory.
  void pushTree(const MarkupNode* n, std::uint32_t attrs, std::uint32_t depth) {
    __builtin_prefetch(n);
    push(Item{Op::Tree, 0, attrs, static_cast<std::uint32_t>(cells_.size()), depth, n, 0});
  }
  void pushAttrs(std::uint32_t attrs) {
    if (attrs != kNone) push(Item{Op::Attrs, 0, attrs, 0, 0, nullptr, 0});
  }
  void pushPayload(const ChoiceString& c) {
    __builtin_prefetch(Access::node(c).get());
    push(Item{Op::Payload, 0, kNone, 0, 0, Access::node(c).get(), 0});
  }
  // The UTF-8 target writes a literal's UTF-8 form, read from the literal's node when pushed.
  void pushStatic(const StaticString& s) {
    if constexpr (T == Target::Utf8) {
      const StaticNode* n = Access::node(s);
      if (n == nullptr) return;
      const StaticNode::Bytes b = n->utf8Bytes();
      if (b.size != 0) push(Item{Op::Copy, 0, kNone, 0, 0, b.data, b.size});
    } else {
      push(Item{Op::Static, 0, kNone, 0, 0, &s, 0});
    }
  }
  // The UTF-8 target writes what comes next in the output at once, without an item, when it
  // fits whole with room to spare and nothing is held back.
  [[nodiscard]] bool fitsNow(std::size_t n) const noexcept {
    return held_.empty() && free() >= n + 4;
  }
  [[nodiscard]] static StaticNode::Bytes bytesOf(const StaticString& s) {
    const StaticNode* n = Access::node(s);
    return n == nullptr ? StaticNode::Bytes{nullptr, 0} : n->utf8Bytes();
  }
  void put(const void* p, std::size_t n) noexcept {
    if (n != 0) std::memcpy(p_, p, n);
    p_ += n;
  }
  // Writes s, then the markup text after it, if both fit; false (nothing written) if not.
  bool emitStatic(const StaticString& s, std::string_view after = {}) {
    const StaticNode::Bytes b = bytesOf(s);
    if (!fitsNow(b.size + after.size())) return false;
    put(b.data, b.size);
    put(after.data(), after.size());
    return true;
  }
  void pushLit(std::string_view s) { push(Item{Op::Lit, 0, kNone, 0, 0, s.data(), s.size()}); }
  void pushIndent(std::uint32_t d) {
    if (d != 0) push(Item{Op::Indent, 0, kNone, 0, 0, nullptr, d});
  }
  void pushWrite(Op op, const void* p, std::size_t n, std::uint8_t flags = 0) {
    push(Item{op, flags, kNone, 0, 0, p, n});
  }

  Stop loop();
  void expandTree(const Item& it);
  void expandNode(const MarkupNode* n, std::uint32_t attrs, std::uint32_t d);
  void expandUtf8(const MarkupNode* n, std::uint32_t attrs);
  void expandAttrs(std::uint32_t at);
  void expandPayload(const ChoiceNode* c);
  void pushBytes(const platform::ByteString& b, std::uint8_t flags);
  void resolveStatic(Item& it);

  // The held-back rules.
  [[nodiscard]] static Char firstUnit(const Item& it);
  [[nodiscard]] static bool endsWithLt(const Item& it);
  void hold();
  void writeHeld();
  void finish() {
    if (stack_.back().flags & kOwns) owned_.pop_back();
    stack_.pop_back();
  }

  void writeChars(const Item& it);
  bool writeBytes(Item& it);
  bool full(std::size_t room) {
    room_ = room;
    return false;
  }
  [[nodiscard]] std::size_t free() const noexcept { return static_cast<std::size_t>(end_ - p_); }

  NodeRef root_;
  ChoiceRef payloadRoot_;
  std::shared_ptr<const Decoder> decoder_;
  ItemStack<Item> stack_;
  std::vector<Cell> cells_;
  std::vector<platform::Text> owned_;  // decoded byte strings being written
  std::vector<Held> held_;             // held-back script content, in output order
  platform::String* out_ = nullptr;
  Word8* p_ = nullptr;
  Word8* end_ = nullptr;
  std::size_t room_ = 0;
  platform::ByteString chunk_;
};

// ---- The loop ---------------------------------------------------------------------------------

template <Target T>
typename Walk<T>::Stop Walk<T>::loop() {
  for (;;) {
    if (stack_.empty()) {
      if (held_.empty()) return Stop::Done;
      writeHeld();
      continue;
    }
    Item& top = stack_.back();
    switch (top.op) {
      case Op::Tree: {
        Item it = top;
        stack_.pop_back();
        expandTree(it);
        continue;
      }
      case Op::Attrs: {
        std::uint32_t at = top.attrs;
        stack_.pop_back();
        expandAttrs(at);
        continue;
      }
      case Op::Payload: {
        const auto* c = static_cast<const ChoiceNode*>(top.p);
        stack_.pop_back();
        expandPayload(c);
        continue;
      }
      case Op::Static:
        resolveStatic(top);
        continue;
      default:
        break;
    }
    if (!(top.flags & kStarted)) {
      if (top.n == 0) {
        finish();
        continue;
      }
      const bool holdable = (top.flags & kHoldable) && endsWithLt(top);
      if (!held_.empty()) {
        if (firstUnit(top) == U'/') {
          held_.clear();
        } else if (!holdable) {
          writeHeld();
          continue;
        }
      }
      if (holdable) {
        hold();
        continue;
      }
      top.flags |= kStarted;
    }
    if constexpr (kChars) {
      writeChars(top);
    } else {
      if (top.op == Op::Insert) {
        chunk_ = *static_cast<const platform::ByteString*>(top.p);
        finish();
        return Stop::Insert;
      }
      if (!writeBytes(top)) return Stop::Full;
    }
    finish();
  }
}

template <Target T>
void Walk<T>::expandTree(const Item& it) {
  if (cells_.size() > it.mark) cells_.resize(it.mark);
  if constexpr (T == Target::Utf8) expandUtf8(static_cast<const MarkupNode*>(it.p), it.attrs);
  else expandNode(resolve(static_cast<const MarkupNode*>(it.p)), it.attrs, it.depth);
}

template <Target T>
void Walk<T>::expandNode(const MarkupNode* n, std::uint32_t attrs, std::uint32_t d) {
  constexpr bool pretty = T == Target::Pretty;
  const std::uint32_t inner = pretty ? d + 4 : 0;
  switch (n->kind()) {
    case MarkupKind::Parent: {
      const auto& x = static_cast<const ParentNode&>(*n);
      if constexpr (pretty) pushLit(kNl);
      pushStatic(x.close);
      if constexpr (pretty) pushIndent(d);
      pushTree(x.content.get(), kNone, inner);
      pushLit(pretty ? kGtNl : kGt);
      pushAttrs(attrs);
      pushStatic(x.open);
      if constexpr (pretty) pushIndent(d);
      break;
    }
    case MarkupKind::CustomParent: {
      const auto& x = static_cast<const CustomParentNode&>(*n);
      pushLit(pretty ? kGtNl : kGt);
      pushPayload(x.tag);
      pushLit(kEndOpen);
      if constexpr (pretty) pushIndent(d);
      pushTree(x.content.get(), kNone, inner);
      pushLit(pretty ? kGtNl : kGt);
      pushAttrs(attrs);
      pushPayload(x.tag);
      pushLit(kLt);
      if constexpr (pretty) pushIndent(d);
      break;
    }
    case MarkupKind::Leaf: {
      const auto& x = static_cast<const LeafNode&>(*n);
      if constexpr (pretty) pushLit(kNl);
      pushStatic(x.end);
      pushAttrs(attrs);
      pushStatic(x.begin);
      if constexpr (pretty) pushIndent(d);
      break;
    }
    case MarkupKind::CustomLeaf: {
      const auto& x = static_cast<const CustomLeafNode&>(*n);
      if constexpr (pretty) {
        pushLit(x.close ? kSelfCloseNl : kGtNl);
      } else {
        pushLit(x.close ? kSelfClose : kGt);
      }
      pushAttrs(attrs);
      pushPayload(x.tag);
      pushLit(kLt);
      if constexpr (pretty) pushIndent(d);
      break;
    }
    case MarkupKind::Content: {
      const auto& x = static_cast<const TextNode&>(*n);
      if constexpr (pretty) pushLit(kNl);
      pushPayload(x.payload);
      if constexpr (pretty) pushIndent(d);
      break;
    }
    case MarkupKind::Comment: {
      const auto& x = static_cast<const TextNode&>(*n);
      pushLit(pretty ? kCommentCloseNl : kCommentClose);
      pushPayload(x.payload);
      pushLit(kCommentOpen);
      if constexpr (pretty) pushIndent(d);
      break;
    }
    case MarkupKind::Append: {
      const auto& x = static_cast<const AppendNode&>(*n);
      pushTree(x.second.get(), attrs, d);
      pushTree(x.first.get(), attrs, d);
      break;
    }
    case MarkupKind::AddAttribute: {
      const auto& x = static_cast<const AttributeNode&>(*n);
      cells_.push_back(Cell{n, attrs});
      pushTree(x.tree.get(), static_cast<std::uint32_t>(cells_.size() - 1), d);
      break;
    }
    case MarkupKind::AddCustomAttribute: {
      const auto& x = static_cast<const CustomAttributeNode&>(*n);
      cells_.push_back(Cell{n, attrs});
      pushTree(x.tree.get(), static_cast<std::uint32_t>(cells_.size() - 1), d);
      break;
    }
    case MarkupKind::Empty:
    case MarkupKind::Deferred:
      break;
  }
}

// The UTF-8 walk of a tree: the tree that comes next in the output is walked at once rather than
// pushed (the first of an Append, the content of an element whose start tag was written, the tree
// under an attribute), and what comes next is written at once where it fits.
template <Target T>
void Walk<T>::expandUtf8(const MarkupNode* n, std::uint32_t attrs) {
  for (;;) {
    n = resolve(n);
    switch (n->kind()) {
      case MarkupKind::Parent: {
        const auto& x = static_cast<const ParentNode&>(*n);
        pushStatic(x.close);
        if (attrs == kNone && emitStatic(x.open, kGt)) {
          n = x.content.get();
          continue;
        }
        pushTree(x.content.get(), kNone, 0);
        pushLit(kGt);
        if (attrs != kNone && emitStatic(x.open)) {
          expandAttrs(attrs);
          return;
        }
        pushAttrs(attrs);
        pushStatic(x.open);
        return;
      }
      case MarkupKind::Leaf: {
        const auto& x = static_cast<const LeafNode&>(*n);
        if (attrs == kNone) {
          const StaticNode::Bytes b = bytesOf(x.begin), e = bytesOf(x.end);
          if (fitsNow(b.size + e.size)) {
            put(b.data, b.size);
            put(e.data, e.size);
            return;
          }
        }
        pushStatic(x.end);
        if (attrs != kNone && emitStatic(x.begin)) {
          expandAttrs(attrs);
          return;
        }
        pushAttrs(attrs);
        pushStatic(x.begin);
        return;
      }
      case MarkupKind::Content:
        expandPayload(Access::node(static_cast<const TextNode&>(*n).payload).get());
        return;
      case MarkupKind::Append: {
        const auto& x = static_cast<const AppendNode&>(*n);
        const MarkupNode* rest = x.second.get();
        // A list of trees: the Append after this one was fetched a tree ago; the tree it starts
        // with and the Append after it are fetched now, a tree's walk ahead of need. A tree's
        // nodes are made before its root, so they lie in the bytes just below it.
        if (rest->kind() == MarkupKind::Append) {
          const auto& y = static_cast<const AppendNode&>(*rest);
          const auto root = reinterpret_cast<std::uintptr_t>(y.first.get());
          for (std::uintptr_t line = 0; line < kAheadLines; ++line)
            __builtin_prefetch(reinterpret_cast<const void*>(root - 64 * line));
          __builtin_prefetch(y.second.get());
        }
        pushTree(rest, attrs, 0);
        n = x.first.get();
        continue;
      }
      case MarkupKind::AddAttribute:
      case MarkupKind::AddCustomAttribute: {
        cells_.push_back(Cell{n, attrs});
        attrs = static_cast<std::uint32_t>(cells_.size() - 1);
        n = n->kind() == MarkupKind::AddAttribute ? static_cast<const AttributeNode&>(*n).tree.get()
                                                  : static_cast<const CustomAttributeNode&>(*n).tree.get();
        continue;
      }
      default:
        expandNode(n, attrs, 0);
        return;
    }
  }
}

template <Target T>
void Walk<T>::expandAttrs(std::uint32_t at) {
  const Cell cell = cells_[at];
  if (cell.next != kNone) pushAttrs(cell.next);
  if (cell.attr->kind() == MarkupKind::AddAttribute) {
    const auto& x = static_cast<const AttributeNode&>(*cell.attr);
    pushLit(kQuote);
    pushPayload(x.value);
    pushStatic(x.key);
  } else {
    const auto& x = static_cast<const CustomAttributeNode&>(*cell.attr);
    pushLit(kQuote);
    pushPayload(x.value);
    pushLit(kEqQuote);
    pushPayload(x.name);
    pushLit(kSpace);
  }
}

namespace walk {

inline bool holdsEndTag(const platform::String& s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == U'<' && s[i + 1] == U'/') return true;
  }
  return false;
}
inline bool holdsEndTag(std::string_view bytes) {
  return bytes.find("</") != std::string_view::npos;
}

}  // namespace walk

template <Target T>
void Walk<T>::expandPayload(const ChoiceNode* c) {
  for (;;) {
    c = resolve(c);
    if (c == nullptr) return;
    switch (c->kind()) {
      case ChoiceKind::Static:
        if (T == Target::Utf8 && emitStatic(static_cast<const StaticChoice*>(c)->s)) return;
        pushStatic(static_cast<const StaticChoice*>(c)->s);
        return;
      case ChoiceKind::String: {
        const platform::String& s = static_cast<const StringChoice*>(c)->s;
        pushWrite(Op::EscString, s.data(), s.size());
        return;
      }
      case ChoiceKind::Text: {
        const platform::ByteString& b = static_cast<const TextChoice*>(c)->t.utf8();
        if constexpr (T == Target::Utf8) {
          // Escaped at once as far as it goes; the rest is an item.
          if (held_.empty() && b.size() != 0) {
            platform::HtmlEscapeProgress at =
                platform::escapeUtf8Html(b.data(), b.data() + b.size(), p_, end_);
            p_ = at.dst;
            const std::size_t done = static_cast<std::size_t>(at.src - b.data());
            if (done != b.size()) pushWrite(Op::EscText, at.src, b.size() - done);
            return;
          }
        }
        pushWrite(Op::EscText, b.data(), b.size());
        return;
      }
      case ChoiceKind::ByteString:
        pushBytes(static_cast<const BytesChoice*>(c)->b, 0);
        return;
      case ChoiceKind::PreEscaped:
      case ChoiceKind::External: {
        const bool ext = c->kind() == ChoiceKind::External;
        const ChoiceNode* x = resolve(Access::node(static_cast<const WrapChoice*>(c)->x).get());
        const std::uint8_t flags = ext ? kHoldable : 0;
        if (x != nullptr && x->kind() == ChoiceKind::String) {
          const platform::String& s = static_cast<const StringChoice*>(x)->s;
          if (ext && walk::holdsEndTag(s)) return;
          pushWrite(Op::RawString, s.data(), s.size(), flags);
          return;
        }
        if (x != nullptr && x->kind() == ChoiceKind::Text) {
          const platform::Text& t = static_cast<const TextChoice*>(x)->t;
          if (ext && walk::holdsEndTag(t.view())) return;
          pushWrite(Op::CopyChars, t.utf8().data(), t.utf8().size(), flags);
          return;
        }
        if (ext && x != nullptr && x->kind() == ChoiceKind::ByteString) {
          const platform::ByteString& b = static_cast<const BytesChoice*>(x)->b;
          if (walk::holdsEndTag(b.view())) return;
          pushBytes(b, kHoldable);
          return;
        }
        c = x;  // any other content is written as it would be alone
        continue;
      }
      case ChoiceKind::AppendChoiceString: {
        const auto* a = static_cast<const AppendChoice*>(c);
        pushPayload(a->b);
        pushPayload(a->a);
        return;
      }
      case ChoiceKind::EmptyChoiceString:
      case ChoiceKind::Deferred:
        return;
    }
  }
}

template <Target T>
void Walk<T>::pushBytes(const platform::ByteString& b, std::uint8_t flags) {
  if constexpr (kChars) {
    pushWrite(Op::Latin1, b.data(), b.size(), flags);
  } else if constexpr (T == Target::Utf8) {
    if (b.size() > kCopyThreshold) {
      pushWrite(Op::Insert, &b, b.size(), flags);
    } else {
      pushWrite(Op::Copy, b.data(), b.size(), flags);
    }
  } else {
    // The decoder runs anew at each write, when the output reaches the payload.
    owned_.push_back((*decoder_)(b));
    const platform::ByteString& u = owned_.back().utf8();
    pushWrite(Op::CopyChars, u.data(), u.size(), static_cast<std::uint8_t>(flags | kOwns));
  }
}

template <Target T>
void Walk<T>::resolveStatic(Item& it) {
  const StaticNode* s = Access::node(*static_cast<const StaticString*>(it.p));
  if (s == nullptr) {
    it.op = Op::Copy;
    it.n = 0;
    return;
  }
  if constexpr (kChars) {
    if (s->origin() == StaticNode::Origin::Text) {
      const platform::ByteString& b = s->utf8();
      it.op = Op::Copy;
      it.p = b.data();
      it.n = b.size();
    } else {
      it.op = Op::RawString;
      it.p = s->chars().data();
      it.n = s->chars().size();
    }
  } else {
    const platform::ByteString& b = T == Target::Text ? s->text().utf8() : s->utf8();
    it.op = Op::Copy;
    it.p = b.data();
    it.n = b.size();
  }
}

// ---- Held-back script content -------------------------------------------------------------------

template <Target T>
Char Walk<T>::firstUnit(const Item& it) {
  switch (it.op) {
    case Op::EscString:
    case Op::RawString:
      return static_cast<const Char*>(it.p)[0];
    case Op::Insert:
      return static_cast<const platform::ByteString*>(it.p)->data()[0];
    case Op::Indent:
      return U' ';
    default:
      return static_cast<const Word8*>(it.p)[0];
  }
}

template <Target T>
bool Walk<T>::endsWithLt(const Item& it) {
  switch (it.op) {
    case Op::RawString:
      return static_cast<const Char*>(it.p)[it.n - 1] == U'<';
    case Op::Insert: {
      const platform::ByteString& b = *static_cast<const platform::ByteString*>(it.p);
      return b[b.size() - 1] == '<';
    }
    default:
      return static_cast<const Word8*>(it.p)[it.n - 1] == '<';
  }
}

template <Target T>
void Walk<T>::hold() {
  const Item& it = stack_.back();
  Held h{it.op, it.p, it.n, (it.flags & kOwns) != 0, {}};
  if (h.owns) {
    h.text = std::move(owned_.back());
    owned_.pop_back();
  }
  held_.push_back(std::move(h));
  stack_.pop_back();
}

template <Target T>
void Walk<T>::writeHeld() {
  // Pushed last first, so that the first held payload is written first; a decoded text goes on
  // the owned stack in the same order as its item.
  for (std::size_t i = held_.size(); i-- > 0;) {
    Held& h = held_[i];
    std::uint8_t flags = kStarted;
    if (h.owns) {
      owned_.push_back(std::move(h.text));
      flags |= kOwns;
    }
    pushWrite(h.op, h.p, h.n, flags);
  }
  held_.clear();
}

// ---- Writes -----------------------------------------------------------------------------------

namespace walk {

inline void escapeChar(Char c, platform::String& out) {
  switch (c) {
    case U'<':
      out += U"&lt;";
      break;
    case U'>':
      out += U"&gt;";
      break;
    case U'&':
      out += U"&amp;";
      break;
    case U'"':
      out += U"&quot;";
      break;
    case U'\'':
      out += U"&#39;";
      break;
    default:
      out += c;
  }
}

// Calls f with each character of well-formed UTF-8 bytes.
template <class F>
void eachChar(const Word8* p, std::size_t n, F&& f) {
  const Word8* end = p + n;
  while (p < end) {
    platform::Text::const_iterator it(p);
    f(*it);
    p = (++it).position();
  }
}

constexpr Char scalar(Char c) noexcept {
  return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF) ? c : Char{0xFFFD};
}

constexpr bool isCont(Word8 b) noexcept { return (b & 0xC0) == 0x80; }

}  // namespace walk

template <Target T>
void Walk<T>::writeChars(const Item& it) {
  platform::String& out = *out_;
  const auto* bytes = static_cast<const Word8*>(it.p);
  const auto* chars = static_cast<const Char*>(it.p);
  switch (it.op) {
    case Op::Lit:
    case Op::Latin1:
      out.append(bytes, bytes + it.n);
      break;
    case Op::Copy:
    case Op::CopyChars:
      walk::eachChar(bytes, it.n, [&](Char c) { out += c; });
      break;
    case Op::EscText:
      walk::eachChar(bytes, it.n, [&](Char c) { walk::escapeChar(c, out); });
      break;
    case Op::EscString:
      for (std::size_t i = 0; i < it.n; ++i) walk::escapeChar(chars[i], out);
      break;
    case Op::RawString:
      out.append(chars, it.n);
      break;
    case Op::Indent:
      out.append(it.n, U' ');
      break;
    default:
      break;
  }
}

template <Target T>
bool Walk<T>::writeBytes(Item& it) {
  const auto* src = static_cast<const Word8*>(it.p);
  switch (it.op) {
    case Op::Lit:
      if (it.n == 1) {
        // A single markup character asks for the room of any character.
        if (free() < 4) return full(4);
        *p_++ = src[0];
        return true;
      }
      [[fallthrough]];
    case Op::Copy:
      if (T == Target::Utf8 || it.op == Op::Lit) {
        // Copied as far as it fits, then on in the next buffer.
        std::size_t k = it.n < free() ? it.n : free();
        if (k != 0) std::memcpy(p_, src, k);
        p_ += k;
        it.p = src + k;
        it.n -= k;
        return it.n == 0 || full(1);
      }
      [[fallthrough]];
    case Op::CopyChars: {
      // Whole characters, each while at least 4 bytes are free before it.
      std::size_t room = free();
      std::size_t k = room >= 4 ? (it.n < room - 3 ? it.n : room - 3) : 0;
      while (k < it.n && walk::isCont(src[k])) ++k;
      if (k != 0) std::memcpy(p_, src, k);
      p_ += k;
      it.p = src + k;
      it.n -= k;
      return it.n == 0 || full(4);
    }
    case Op::EscText: {
      platform::HtmlEscapeProgress at = platform::escapeUtf8Html(src, src + it.n, p_, end_);
      p_ = at.dst;
      it.n -= static_cast<std::size_t>(at.src - src);
      it.p = at.src;
      return it.n == 0 || full(6);
    }
    case Op::EscString:
    case Op::RawString: {
      const bool esc = it.op == Op::EscString;
      const std::size_t need = esc ? 6 : 4;
      const auto* chars = static_cast<const Char*>(it.p);
      std::size_t i = 0;
      Word8* p = p_;
      for (; i < it.n; ++i) {
        if (static_cast<std::size_t>(end_ - p) < need) break;
        Char c = T == Target::Text ? walk::scalar(chars[i]) : chars[i];
        p = esc ? platform::storeCharUtf8HtmlEscaped(c, p) : platform::storeCharUtf8(c, p);
      }
      p_ = p;
      it.p = chars + i;
      it.n -= i;
      return it.n == 0 || full(need);
    }
    default:
      return true;
  }
}

// ---- Builders of walks --------------------------------------------------------------------------

// The byte builder of a walk: each run makes a fresh walk of the root, whose output goes on with
// the continuation once the walk is done.
template <Target T, class Root>
platform::Builder walkBuilder(Root root, std::shared_ptr<const Decoder> decoder) {
  struct Run {
    Walk<T> walk;
    platform::BuildStep k;
    static platform::BuildSignal step(const std::shared_ptr<Run>& r, platform::BufferRange range) {
      switch (r->walk.run(range.next, range.end)) {
        case Walk<T>::Stop::Done: {
          platform::BuildStep k = std::move(r->k);
          return k(platform::BufferRange{r->walk.next(), range.end});
        }
        case Walk<T>::Stop::Full:
          return platform::BuildSignal::bufferFull(
              r->walk.room(), r->walk.next(),
              [r](platform::BufferRange next) { return step(r, next); });
        case Walk<T>::Stop::Insert:
          break;
      }
      return platform::BuildSignal::insertChunk(
          r->walk.next(), r->walk.takeChunk(),
          [r](platform::BufferRange next) { return step(r, next); });
    }
  };
  return platform::Builder::fromFunction([root = std::move(root),
                                          decoder = std::move(decoder)](platform::BuildStep k) {
    auto r = std::make_shared<Run>(Run{Walk<T>(root, decoder), std::move(k)});
    return platform::BuildStep([r](platform::BufferRange range) { return Run::step(r, range); });
  });
}

}  // namespace foundry::text_tagweave_internal::detail
