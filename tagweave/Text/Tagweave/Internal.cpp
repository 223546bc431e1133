/*
 * Builds and walks the shared trees behind markup, tags and attribute values. Nodes are cut from
 * per-thread chunks and may be freed by another thread, so an atomic count in each chunk decides
 * when its memory goes. The building operations wrap text or bytes in a ChoiceString and that in a
 * tree node or attribute; chunked input becomes a chain of deferred nodes, read only as far as a
 * walk forces it. The walks use loops or explicit stacks, so their call depth does not grow with
 * the nesting of a tree.
 */
#include "Text/Tagweave/Internal.hpp"

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

namespace foundry {
namespace text_tagweave_internal {

using platform::Unit;

using platform::ByteString;
using platform::LazyByteString;
using platform::LazyText;
using platform::TextBuilder;

namespace detail {

// ---- The node arena ---------------------------------------------------------------------------

namespace {

// A chunk: its count, then nodes. The count holds, besides one for each node alive, a reserve
// while the chunk is the one its thread makes nodes in, so that making a node counts nothing; the
// thread gives back the reserve less the nodes made when it moves on. A node larger than a chunk
// gets a chunk of its own, and so does every node made once its thread's end has retired the
// arena (at most a node or two).
constexpr std::size_t kChunk = 64 * 1024;
// The reserve must exceed the number of nodes a chunk can hold, or frees could bring the count to
// zero while the chunk is still in use. Nodes take at least 16 bytes, so a chunk of 65536 holds
// fewer than 4096 of them, far below 2^40.
constexpr std::size_t kReserve = std::size_t{1} << 40;
struct alignas(16) Chunk {
  explicit Chunk(std::size_t n) noexcept : live(n) {}
  std::atomic<std::size_t> live;
};
// Offset of the first node. The alignas(16) on Chunk rounds its size up to a multiple of 16, so
// nodes placed from here on in 16-byte steps stay aligned to 16.
constexpr std::size_t kFirst = sizeof(Chunk);

// The thread's position in its current chunk. While chunk is set, used lies between kFirst and
// kChunk and made counts the nodes handed out, which frees do not lower. Once chunk is null, used
// and made are stale and must not be relied on.
struct Bump {
  Chunk* chunk;
  std::size_t used, made;
  bool closed;
};
// Constant initialisation and a trivial destructor leave this readable during the thread's whole
// shutdown, so a node made by a later thread-local destructor can still find closed set.
[[gnu::tls_model("initial-exec")]] constinit thread_local Bump bump{nullptr, 0, 0, false};

// The storage comes from the aligned operator new in newChunk, so it must go back through the
// aligned delete with the same alignment.
void freeChunk(Chunk* c) noexcept {
  c->~Chunk();
  ::operator delete(c, std::align_val_t{kChunk});
}
// fetch_sub returns the count from before the subtraction, so equality with n means this call
// brought it to zero and alone frees the chunk. The acquire-release order makes what other threads
// did to their nodes visible before the memory goes.
void give(Chunk* c, std::size_t n) noexcept {
  if (c->live.fetch_sub(n, std::memory_order_acq_rel) == n) freeChunk(c);
}
// Turns the count into the number of nodes alive. With three nodes made and one already freed it
// stands at 2^40 - 1; taking off 2^40 - 3 leaves 2. If every node is gone already, this call frees
// the chunk itself.
void retire(Bump& b) noexcept {
  if (b.chunk == nullptr) return;
  give(b.chunk, kReserve - b.made);
  b.chunk = nullptr;
}
// Runs at thread end. Setting closed matters because no second Retirer would run to give back a
// chunk opened afterwards; refill then gives each node its own chunk with a count of 1.
struct Retirer {
  ~Retirer() {
    retire(bump);
    bump.closed = true;
  }
};
// Each chunk starts at a multiple of kChunk, which is what lets arenaFree find the header from a
// node's address alone.
Chunk* newChunk(std::size_t bytes, std::size_t count) {
  void* mem = ::operator new(bytes, std::align_val_t{kChunk});
  return ::new (mem) Chunk(count);
}
// The slow path of arenaAllocate, with n already rounded to 16. It returns the first node place of
// a new chunk.
void* refill(std::size_t n) {
  if (n > kChunk - kFirst || bump.closed) {
    // Rounds header and node up to whole multiples of kChunk: for n = 70000, 16 + 70000 + 65535 =
    // 135551, masked to 131072. The node begins in the first 64 KiB, so masking its address still
    // reaches the header. The thread's current chunk stays in use.
    Chunk* own = newChunk((kFirst + n + kChunk - 1) & ~(kChunk - 1), 1);
    return reinterpret_cast<std::byte*>(own) + kFirst;
  }
  thread_local Retirer retirer;  // gives the last chunk back when the thread ends
  static_cast<void>(retirer);
  // The new chunk is obtained before the old one is retired, so if the allocation throws, bump
  // still describes a usable chunk.
  Chunk* c = newChunk(kChunk, kReserve);
  retire(bump);
  bump.chunk = c;
  bump.used = kFirst + n;
  // Counts the node this call returns; starting at 0 would make retire give back one too many.
  bump.made = 1;
  return reinterpret_cast<std::byte*>(c) + kFirst;
}

}  // namespace

// Hands out raw storage, rounded up to 16 bytes (40 becomes 48), by moving used forward. The
// shared count is not touched on this path. The null test has to come first, because used means
// nothing without a chunk.
void* arenaAllocate(std::size_t bytes) {
  const std::size_t n = (bytes + 15) & ~std::size_t{15};
  Bump& b = bump;
  if (b.chunk == nullptr || n > kChunk - b.used) return refill(n);
  void* p = reinterpret_cast<std::byte*>(b.chunk) + b.used;
  b.used += n;
  ++b.made;
  return p;
}

// Clearing the low 16 bits of the address gives the chunk: 0x250040 belongs to the chunk at
// 0x250000. Any thread may call this, once per node and after the node's destructor, which is not
// run here. It must be given the address arenaAllocate returned.
void arenaFree(void* p) noexcept {
  give(reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(p) & ~(kChunk - 1)), 1);
}

// Caches the address and size of the encoded bytes. The flag is stored last and with release
// order, so a thread that reads it as true with acquire order also sees the two relaxed stores
// before it.
StaticNode::Bytes StaticNode::knowUtf8() const {
  const ByteString& b = utf8();
  utf8Data_.store(b.data(), std::memory_order_relaxed);
  utf8Size_.store(b.size(), std::memory_order_relaxed);
  utf8Known_.store(true, std::memory_order_release);
  return {b.data(), b.size()};
}

// Text and bytes are worked out on first use, the bytes by way of the text. Both closures capture
// this, so the node must stay at the address where it was built.
StaticNode::StaticNode(platform::String chars)
    : origin_(Origin::Chars),
      chars_(std::move(chars)),
      text_([this] { return platform::Text::pack(chars_); }),
      utf8_([this] { return text_.force().utf8(); }) {}

// chars_ stays empty here, which is why getString looks at the origin and unpacks the text
// instead. The parameter is copied into text_ rather than moved, since the next initialiser still
// reads it.
StaticNode::StaticNode(platform::Text text)
    : origin_(Origin::Text),
      text_(platform::Lazy<platform::Text>::ready(text)),
      utf8_(platform::Lazy<ByteString>::ready(text.utf8())) {}

// Takes all three forms as given and does not compare them; the caller must pass forms of the same
// string.
StaticNode::StaticNode(platform::String chars, ByteString utf8, platform::Text text)
    : origin_(Origin::Record),
      chars_(std::move(chars)),
      text_(platform::Lazy<platform::Text>::ready(std::move(text))),
      utf8_(platform::Lazy<ByteString>::ready(std::move(utf8))) {}

// Loops because a deferred node may yield another deferred node. The result is a borrowed pointer,
// so the caller must keep n alive while using it.
const MarkupNode* resolveDeferred(const MarkupNode* n) {
  while (n->kind() == MarkupKind::Deferred)
    n = static_cast<const DeferredNode*>(n)->v.force().get();
  return n;
}

// As for trees, except that null is a legal input and result: it stands for the empty payload.
const ChoiceNode* resolveDeferred(const ChoiceNode* n) {
  while (n != nullptr && n->kind() == ChoiceKind::Deferred)
    n = Access::node(static_cast<const DeferredChoice*>(n)->v.force()).get();
  return n;
}

namespace {

// The one empty node with static storage. Its destroy does nothing, because the memory did not
// come from the arena and must not be handed to arenaFree.
class StaticEmpty : public EmptyNode {
 public:
  StaticEmpty() : EmptyNode(BoxRef()) {}
  void destroy() const noexcept override {}
};

// The box of a leaf's value.
const BoxRef& boxOfLeaf(const MarkupNode* n) {
  switch (n->kind()) {
    case MarkupKind::Leaf:
      return static_cast<const LeafNode*>(n)->value;
    case MarkupKind::CustomLeaf:
      return static_cast<const CustomLeafNode*>(n)->value;
    case MarkupKind::Content:
    case MarkupKind::Comment:
      return static_cast<const TextNode*>(n)->value;
    // Everything else is taken to be an EmptyNode, so callers must pass a resolved leaf; an
    // Append, a parent or a deferred node would be cast to the wrong type.
    default:
      return static_cast<const EmptyNode*>(n)->value;
  }
}

// `Empty` holding the value of the leaf n.
NodeRef emptyOf(const MarkupNode* n) {
  if (n->kind() == MarkupKind::Empty) return NodeRef::share(n);
  const BoxRef& b = boxOfLeaf(n);
  // A leaf without a box needs no node of its own and gets the shared empty one.
  if (!b) return emptyUnit();
  return makeNode<EmptyNode>(b);
}

// A node made for a rebuilt tree, still owned by the rebuilding walk alone: its child slots are
// filled in before anyone else sees it.
template <class Node>
Node* fresh(NodeRef& slot, Node* made) {
  slot = NodeRef::adopt(made);
  return made;
}

// Makes a node, puts it in slot and returns it writable so that the caller can fill in its
// children. The const_cast is sound only while no other reference to the node exists. Moving the
// reference leaves the node where it is, so p stays valid.
template <class Node, class... Args>
Node* build(NodeRef& slot, Args&&... args) {
  NodeRef r = makeInArena<Node>(std::forward<Args>(args)...);
  Node* p = const_cast<Node*>(static_cast<const Node*>(r.get()));
  slot = std::move(r);
  return p;
}

// One pending step of a rebuild: the source node and the place for its rebuilt form. The slot is
// the walk's local result or a child field of a node already built, neither of which moves when
// the work vector grows.
struct Work {
  const MarkupNode* in;
  NodeRef* slot;
};

// A rebuilt deferred part: the same rebuilding, when the part is first needed.
template <NodeRef (*Rebuild)(const NodeRef&)>
NodeRef deferredRebuild(const MarkupNode* d) {
  // The closure may run long after the source tree was dropped, so it holds its own share of the
  // deferred node.
  NodeRef keep = NodeRef::share(d);
  return makeNode<DeferredNode>([keep] { return Rebuild(NodeRef::share(resolve(keep.get()))); });
}

// Tells whether a payload has no characters or bytes, stopping at the first piece that has some.
// Wrappers are looked through, so PreEscaped(String "") counts as empty. Deferred pieces are
// forced on the way, but none beyond the first non-empty one.
bool payloadEmpty(const ChoiceNode* root) {
  std::vector<const ChoiceNode*> pending{root};
  while (!pending.empty()) {
    const ChoiceNode* c = resolve(pending.back());
    pending.pop_back();
    if (c == nullptr) continue;
    switch (c->kind()) {
      case ChoiceKind::Static:
        if (!static_cast<const StaticChoice*>(c)->s.getUtf8ByteString().empty()) return false;
        break;
      case ChoiceKind::String:
        if (!static_cast<const StringChoice*>(c)->s.empty()) return false;
        break;
      case ChoiceKind::Text:
        if (!static_cast<const TextChoice*>(c)->t.empty()) return false;
        break;
      case ChoiceKind::ByteString:
        if (!static_cast<const BytesChoice*>(c)->b.empty()) return false;
        break;
      case ChoiceKind::PreEscaped:
      case ChoiceKind::External:
        pending.push_back(Access::node(static_cast<const WrapChoice*>(c)->x).get());
        break;
      case ChoiceKind::AppendChoiceString: {
        const auto* a = static_cast<const AppendChoice*>(c);
        // The second half is pushed first so that the first is looked at next; a chunked payload
        // then usually settles at its leading chunk without forcing the rest.
        pending.push_back(Access::node(a->b).get());
        pending.push_back(Access::node(a->a).get());
        break;
      }
      case ChoiceKind::EmptyChoiceString:
      case ChoiceKind::Deferred:
        break;
    }
  }
  return true;
}

// The content chain of a chunked input, made a chunk at a time.
template <class Lazy, class Make>
MarkupM<Unit> contentChain(Lazy input, Make make) {
  // Nothing is read until the node is forced, and then one chunk only. Chunks "ab" and "c" unfold
  // to Append(Content "ab", Append(Content "c", Empty)). The inner contentChain call returns a
  // deferred node at once, so long input does not nest calls.
  return MarkupM<Unit>::deferred([input = std::move(input), make]() -> MarkupM<Unit> {
    auto step = input.uncons();
    if (!step) return MarkupM<Unit>::Empty();
    return MarkupM<Unit>::Append(MarkupM<Unit>::Content(make(std::move(step->first))),
                                 contentChain(std::move(step->second), make));
  });
}

// The payload chain of a chunked input, made a chunk at a time.
template <class Lazy, class Make>
ChoiceString payloadChain(Lazy input, Make make) {
  // Same unfolding as contentChain, but inside a single ChoiceString, for comments and attribute
  // values, which hold one payload and not a list of trees.
  return ChoiceString::deferred([input = std::move(input), make]() -> ChoiceString {
    auto step = input.uncons();
    if (!step) return ChoiceString::EmptyChoiceString();
    return ChoiceString::AppendChoiceString(make(std::move(step->first)),
                                            payloadChain(std::move(step->second), make));
  });
}

// These four turn one chunk into a payload and serve as the make argument of the chains; which one
// is passed decides whether each chunk carries the PreEscaped mark.
ChoiceString textChoice(platform::Text t) { return ChoiceString::Text(std::move(t)); }
ChoiceString preEscapedTextChoice(platform::Text t) {
  return ChoiceString::PreEscaped(ChoiceString::Text(std::move(t)));
}
ChoiceString bytesChoice(ByteString b) { return ChoiceString::ByteString(std::move(b)); }
ChoiceString preEscapedBytesChoice(ByteString b) {
  return ChoiceString::PreEscaped(ChoiceString::ByteString(std::move(b)));
}

// Built on first use and shared by all later dataAttribute calls; initialisation of a local static
// is thread-safe.
const StaticString& dataPrefix() {
  static const StaticString prefix(U"data-");
  return prefix;
}

}  // namespace

// The reference is unowned, so using the shared node does not involve a count.
NodeRef emptyUnit() noexcept {
  static const StaticEmpty node;
  return NodeRef::unowned(&node);
}

// Follows the tree to the leaf that supplies its value and returns that leaf's box, borrowed and
// possibly null. For Append(Leaf, Parent(Content)) it is the box of the Content.
const ValueBox* valueOf(const MarkupNode* n) {
  for (;;) {
    n = resolve(n);
    switch (n->kind()) {
      case MarkupKind::Parent:
        n = static_cast<const ParentNode*>(n)->content.get();
        break;
      case MarkupKind::CustomParent:
        n = static_cast<const CustomParentNode*>(n)->content.get();
        break;
      // A sequence has the value of its second part; the first is not visited or forced.
      case MarkupKind::Append:
        n = static_cast<const AppendNode*>(n)->second.get();
        break;
      case MarkupKind::AddAttribute:
        n = static_cast<const AttributeNode*>(n)->tree.get();
        break;
      case MarkupKind::AddCustomAttribute:
        n = static_cast<const CustomAttributeNode*>(n)->tree.get();
        break;
      default:
        return boxOfLeaf(n).get();
    }
  }
}

// Keeps the text of a tree and drops its elements and attributes. Leaves and comments become Empty
// nodes that carry the same value, so valueOf gives the same box for the result.
// Parent(Append(Content "a", Leaf)) becomes Append(Content "a", Empty).
NodeRef contentsOf(const NodeRef& root) {
  NodeRef result;
  std::vector<Work> work{{root.get(), &result}};
  while (!work.empty()) {
    Work w = work.back();
    work.pop_back();
    const MarkupNode* n = w.in;
    // Elements and attributes go: walk down to what stays.
    for (bool down = true; down;) {
      down = false;
      switch (n->kind()) {
        // A deferred part is not forced here; its slot gets a new deferred node that applies
        // contentsOf when needed.
        case MarkupKind::Deferred:
          *w.slot = deferredRebuild<contentsOf>(n);
          break;
        case MarkupKind::Parent:
          n = static_cast<const ParentNode*>(n)->content.get();
          down = true;
          break;
        case MarkupKind::CustomParent:
          n = static_cast<const CustomParentNode*>(n)->content.get();
          down = true;
          break;
        case MarkupKind::AddAttribute:
          n = static_cast<const AttributeNode*>(n)->tree.get();
          down = true;
          break;
        case MarkupKind::AddCustomAttribute:
          n = static_cast<const CustomAttributeNode*>(n)->tree.get();
          down = true;
          break;
        case MarkupKind::Append: {
          const auto* a = static_cast<const AppendNode*>(n);
          // The node is built with empty children, and the two pushed steps fill them. Each has
          // its own slot, so the order of processing cannot swap them.
          AppendNode* r = build<AppendNode>(*w.slot, NodeRef(), NodeRef());
          work.push_back({a->second.get(), &r->second});
          work.push_back({a->first.get(), &r->first});
          break;
        }
        // Content is shared with the source tree, not rebuilt.
        case MarkupKind::Content:
          *w.slot = NodeRef::share(n);
          break;
        default:
          *w.slot = emptyOf(n);
          break;
      }
    }
  }
  return result;
}

// Copies the tree with each Content payload wrapped in External. Tags, attribute names and
// attribute values are carried over unwrapped. A payload that is already External is wrapped once
// more.
NodeRef externalOf(const NodeRef& root) {
  NodeRef result;
  std::vector<Work> work{{root.get(), &result}};
  while (!work.empty()) {
    Work w = work.back();
    work.pop_back();
    const MarkupNode* n = w.in;
    switch (n->kind()) {
      case MarkupKind::Deferred:
        *w.slot = deferredRebuild<externalOf>(n);
        break;
      // The value box goes along with the new payload, so the value of the tree does not change.
      case MarkupKind::Content: {
        const auto* c = static_cast<const TextNode*>(n);
        *w.slot =
            makeNode<TextNode>(MarkupKind::Content, ChoiceString::External(c->payload), c->value);
        break;
      }
      case MarkupKind::Parent: {
        const auto* p = static_cast<const ParentNode*>(n);
        ParentNode* r = build<ParentNode>(*w.slot, p->tag, p->open, p->close, NodeRef());
        work.push_back({p->content.get(), &r->content});
        break;
      }
      case MarkupKind::CustomParent: {
        const auto* p = static_cast<const CustomParentNode*>(n);
        CustomParentNode* r = build<CustomParentNode>(*w.slot, p->tag, NodeRef());
        work.push_back({p->content.get(), &r->content});
        break;
      }
      case MarkupKind::AddAttribute: {
        const auto* a = static_cast<const AttributeNode*>(n);
        AttributeNode* r = build<AttributeNode>(*w.slot, a->rawName, a->key, a->value, NodeRef());
        work.push_back({a->tree.get(), &r->tree});
        break;
      }
      case MarkupKind::AddCustomAttribute: {
        const auto* a = static_cast<const CustomAttributeNode*>(n);
        CustomAttributeNode* r = build<CustomAttributeNode>(*w.slot, a->name, a->value, NodeRef());
        work.push_back({a->tree.get(), &r->tree});
        break;
      }
      case MarkupKind::Append: {
        const auto* a = static_cast<const AppendNode*>(n);
        AppendNode* r = build<AppendNode>(*w.slot, NodeRef(), NodeRef());
        work.push_back({a->second.get(), &r->second});
        work.push_back({a->first.get(), &r->first});
        break;
      }
      // Leaves, comments and empties hold no Content, so the source node itself is shared.
      default:
        *w.slot = NodeRef::share(n);
        break;
    }
  }
  return result;
}

// True when the tree has no element and all its content and comments are empty. An element counts
// even with nothing inside, so Parent(Empty) gives false while Append(Content "", Empty) gives
// true. Attributes are passed over: only the tree under them decides.
bool nullOf(const MarkupNode* root) {
  std::vector<const MarkupNode*> pending{root};
  while (!pending.empty()) {
    const MarkupNode* n = resolve(pending.back());
    pending.pop_back();
    switch (n->kind()) {
      case MarkupKind::Parent:
      case MarkupKind::CustomParent:
      case MarkupKind::Leaf:
      case MarkupKind::CustomLeaf:
        return false;
      case MarkupKind::Content:
      case MarkupKind::Comment:
        if (!payloadEmpty(Access::node(static_cast<const TextNode*>(n)->payload).get()))
          return false;
        break;
      case MarkupKind::Append: {
        const auto* a = static_cast<const AppendNode*>(n);
        // Pushed in reverse so that the first part is examined first and may end the walk before
        // the second is forced.
        pending.push_back(a->second.get());
        pending.push_back(a->first.get());
        break;
      }
      case MarkupKind::AddAttribute:
        pending.push_back(static_cast<const AttributeNode*>(n)->tree.get());
        break;
      case MarkupKind::AddCustomAttribute:
        pending.push_back(static_cast<const CustomAttributeNode*>(n)->tree.get());
        break;
      case MarkupKind::Empty:
      case MarkupKind::Deferred:
        break;
    }
  }
  return true;
}

StaticString Access::fromText(platform::Text t) {
  return StaticString(makeInArena<StaticNode>(std::move(t)));
}

// An attribute made here is a list of exactly one entry; longer lists come from Semigroup's
// append.
Attribute Access::attribute(Entry e) {
  return Attribute(std::make_shared<const std::vector<Entry>>(std::vector<Entry>{std::move(e)}));
}

}  // namespace detail

// ---- Literals and payloads ----------------------------------------------------------------------

StaticString::StaticString(std::u32string_view s)
    : node_(detail::makeInArena<detail::StaticNode>(platform::String(s))) {}

StaticString::StaticString(platform::String chars, ByteString utf8, platform::Text text)
    : node_(detail::makeInArena<detail::StaticNode>(std::move(chars), std::move(utf8),
                                                      std::move(text))) {}

// Returns this string followed by rest, so passing an empty rest gives the string alone. A null
// node stands for the empty string.
platform::String StaticString::getString(const platform::String& rest) const {
  if (!node_) return rest;
  platform::String out =
      node_->origin() == detail::StaticNode::Origin::Text ? node_->text().unpack() : node_->chars();
  out += rest;
  return out;
}

// The static empty value gives a null node something to return by reference.
const ByteString& StaticString::getUtf8ByteString() const {
  static const ByteString none;
  return node_ ? node_->utf8() : none;
}

const platform::Text& StaticString::getText() const {
  static const platform::Text none;
  return node_ ? node_->text() : none;
}

// A literal given this way becomes a String payload, not a Static one.
ChoiceString::ChoiceString(std::u32string_view s) : ChoiceString(String(platform::String(s))) {}

ChoiceString ChoiceString::Static(const StaticString& s) {
  return ChoiceString(detail::makeInArena<detail::StaticChoice>(s));
}
ChoiceString ChoiceString::String(platform::String s) {
  return ChoiceString(detail::makeInArena<detail::StringChoice>(std::move(s)));
}
ChoiceString ChoiceString::Text(platform::Text t) {
  return ChoiceString(detail::makeInArena<detail::TextChoice>(std::move(t)));
}
ChoiceString ChoiceString::ByteString(platform::ByteString b) {
  return ChoiceString(detail::makeInArena<detail::BytesChoice>(std::move(b)));
}
ChoiceString ChoiceString::PreEscaped(ChoiceString x) {
  return ChoiceString(
      detail::makeInArena<detail::WrapChoice>(detail::ChoiceKind::PreEscaped, std::move(x)));
}
ChoiceString ChoiceString::External(ChoiceString x) {
  return ChoiceString(
      detail::makeInArena<detail::WrapChoice>(detail::ChoiceKind::External, std::move(x)));
}
// Makes a node even when a half is empty; nothing is simplified here.
ChoiceString ChoiceString::AppendChoiceString(ChoiceString a, ChoiceString b) {
  return ChoiceString(detail::makeInArena<detail::AppendChoice>(std::move(a), std::move(b)));
}
ChoiceString ChoiceString::deferred(std::function<ChoiceString()> make) {
  return ChoiceString(detail::makeInArena<detail::DeferredChoice>(std::move(make)));
}

const detail::ChoiceNode* ChoiceString::resolved() const { return detail::resolve(node_.get()); }

// Forces a deferred payload, so Deferred is never reported. The cast relies on Kind and ChoiceKind
// giving the same number to each shared enumerator; change them together.
ChoiceString::Kind ChoiceString::kind() const {
  const detail::ChoiceNode* n = resolved();
  return n == nullptr ? Kind::EmptyChoiceString : static_cast<Kind>(n->kind());
}

// The static_cast checks nothing itself, so callers must test kind() first. The reference points
// into the payload's node and is good only while that node lives. The accessors below work the
// same way.
const StaticString& ChoiceString::staticString() const {
  FOUNDRY_ASSERT(kind() == Kind::Static);
  return static_cast<const detail::StaticChoice*>(resolved())->s;
}
const platform::String& ChoiceString::string() const {
  FOUNDRY_ASSERT(kind() == Kind::String);
  return static_cast<const detail::StringChoice*>(resolved())->s;
}
const platform::Text& ChoiceString::text() const {
  FOUNDRY_ASSERT(kind() == Kind::Text);
  return static_cast<const detail::TextChoice*>(resolved())->t;
}
const platform::ByteString& ChoiceString::byteString() const {
  FOUNDRY_ASSERT(kind() == Kind::ByteString);
  return static_cast<const detail::BytesChoice*>(resolved())->b;
}
// Both wrappers use one node type, so only kind() tells a PreEscaped from an External.
const ChoiceString& ChoiceString::inner() const {
  FOUNDRY_ASSERT(kind() == Kind::PreEscaped || kind() == Kind::External);
  return static_cast<const detail::WrapChoice*>(resolved())->x;
}
const ChoiceString& ChoiceString::first() const {
  FOUNDRY_ASSERT(kind() == Kind::AppendChoiceString);
  return static_cast<const detail::AppendChoice*>(resolved())->a;
}
const ChoiceString& ChoiceString::second() const {
  FOUNDRY_ASSERT(kind() == Kind::AppendChoiceString);
  return static_cast<const detail::AppendChoice*>(resolved())->b;
}

// ---- Building operations ------------------------------------------------------------------------

MarkupM<Unit> text(platform::Text t) {
  return MarkupM<Unit>::Content(ChoiceString::Text(std::move(t)));
}
MarkupM<Unit> preEscapedText(platform::Text t) {
  return MarkupM<Unit>::Content(detail::preEscapedTextChoice(std::move(t)));
}
// Gives one Content per chunk, where text gives a single node.
MarkupM<Unit> lazyText(LazyText t) {
  return detail::contentChain(std::move(t), detail::textChoice);
}
MarkupM<Unit> preEscapedLazyText(LazyText t) {
  return detail::contentChain(std::move(t), detail::preEscapedTextChoice);
}
MarkupM<Unit> textBuilder(const TextBuilder& b) { return lazyText(platform::toLazyText(b)); }
MarkupM<Unit> preEscapedTextBuilder(const TextBuilder& b) {
  return preEscapedLazyText(platform::toLazyText(b));
}
MarkupM<Unit> string(platform::String s) {
  return MarkupM<Unit>::Content(ChoiceString::String(std::move(s)));
}
MarkupM<Unit> preEscapedString(platform::String s) {
  return MarkupM<Unit>::Content(ChoiceString::PreEscaped(ChoiceString::String(std::move(s))));
}
// The bytes are stored bare, without a PreEscaped wrapper, unlike those of
// unsafeByteStringComment.
MarkupM<Unit> unsafeByteString(ByteString b) {
  return MarkupM<Unit>::Content(ChoiceString::ByteString(std::move(b)));
}
MarkupM<Unit> unsafeLazyByteString(LazyByteString b) {
  return detail::contentChain(std::move(b), detail::bytesChoice);
}

// The comment operations mark their payload PreEscaped, so the text is written as given.
MarkupM<Unit> textComment(platform::Text t) {
  return MarkupM<Unit>::Comment(detail::preEscapedTextChoice(std::move(t)));
}
MarkupM<Unit> lazyTextComment(LazyText t) {
  return MarkupM<Unit>::Comment(detail::payloadChain(std::move(t), detail::preEscapedTextChoice));
}
MarkupM<Unit> stringComment(platform::String s) {
  return MarkupM<Unit>::Comment(ChoiceString::PreEscaped(ChoiceString::String(std::move(s))));
}
MarkupM<Unit> unsafeByteStringComment(ByteString b) {
  return MarkupM<Unit>::Comment(detail::preEscapedBytesChoice(std::move(b)));
}
MarkupM<Unit> unsafeLazyByteStringComment(LazyByteString b) {
  return MarkupM<Unit>::Comment(detail::payloadChain(std::move(b), detail::preEscapedBytesChoice));
}

// Starts from a Text, so the encoded form is ready at once, whereas a tag made from characters
// encodes on first use.
Tag textTag(platform::Text t) { return Tag(detail::Access::fromText(std::move(t))); }
Tag stringTag(platform::String s) { return Tag(s); }

AttributeValue textValue(platform::Text t) {
  return AttributeValue(ChoiceString::Text(std::move(t)));
}
AttributeValue preEscapedTextValue(platform::Text t) {
  return AttributeValue(detail::preEscapedTextChoice(std::move(t)));
}
// An attribute value holds a single payload, so the chunks are chained inside it with
// payloadChain.
AttributeValue lazyTextValue(LazyText t) {
  return AttributeValue(detail::payloadChain(std::move(t), detail::textChoice));
}
AttributeValue preEscapedLazyTextValue(LazyText t) {
  return AttributeValue(detail::payloadChain(std::move(t), detail::preEscapedTextChoice));
}
AttributeValue textBuilderValue(const TextBuilder& b) {
  return lazyTextValue(platform::toLazyText(b));
}
AttributeValue preEscapedTextBuilderValue(const TextBuilder& b) {
  return preEscapedLazyTextValue(platform::toLazyText(b));
}
AttributeValue stringValue(platform::String s) {
  return AttributeValue(ChoiceString::String(std::move(s)));
}
AttributeValue preEscapedStringValue(platform::String s) {
  return AttributeValue(ChoiceString::PreEscaped(ChoiceString::String(std::move(s))));
}
AttributeValue unsafeByteStringValue(ByteString b) {
  return AttributeValue(ChoiceString::ByteString(std::move(b)));
}
AttributeValue unsafeLazyByteStringValue(LazyByteString b) {
  return AttributeValue(detail::payloadChain(std::move(b), detail::bytesChoice));
}

MarkupM<Unit> customLeaf(const Tag& name, bool close) {
  return MarkupM<Unit>::CustomLeaf(ChoiceString::Static(name.unTag()), close);
}

// The leading false marks an ordinary entry, which fills the two static names and leaves the
// payload name empty; customAttribute sets true and does the reverse.
Attribute attribute(const Tag& rawName, const Tag& key, const AttributeValue& value) {
  return detail::Access::attribute(
      detail::Access::Entry{false, rawName.unTag(), key.unTag(), {}, value.unAttributeValue()});
}

Attribute customAttribute(const Tag& name, const AttributeValue& value) {
  return detail::Access::attribute(detail::Access::Entry{
      true, {}, {}, ChoiceString::Static(name.unTag()), value.unAttributeValue()});
}

// The name is passed without the prefix: "id" is stored as AppendChoiceString(Static "data-",
// Static "id") in an entry of the custom kind.
Attribute dataAttribute(const Tag& name, const AttributeValue& value) {
  ChoiceString full = ChoiceString::AppendChoiceString(ChoiceString::Static(detail::dataPrefix()),
                                                       ChoiceString::Static(name.unTag()));
  return detail::Access::attribute(
      detail::Access::Entry{true, {}, {}, std::move(full), value.unAttributeValue()});
}

}  // namespace text_tagweave_internal

namespace platform {

// Joins two attribute lists, those of a first; repeated names are all kept. Null entries mean no
// attributes, and the other operand is then returned as it is. Otherwise a new list is built,
// since the existing ones are const and may be shared.
text_tagweave_internal::Attribute Semigroup<text_tagweave_internal::Attribute>::append(
    const text_tagweave_internal::Attribute& a, const text_tagweave_internal::Attribute& b) {
  using Access = text_tagweave_internal::detail::Access;
  const auto* x = Access::entries(a);
  const auto* y = Access::entries(b);
  if (x == nullptr) return b;
  if (y == nullptr) return a;
  std::vector<Access::Entry> all(*x);
  all.insert(all.end(), y->begin(), y->end());
  return Access::attribute(std::make_shared<const std::vector<Access::Entry>>(std::move(all)));
}

}  // namespace platform
}  // namespace foundry
