#include <platform/bytes/bytestring.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <new>

#include <platform/core/detail/deferred_wait.hpp>
#include <platform/core/detail/memo_cell.hpp>
#include <platform/core/detail/memo_failure.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/stack.hpp>

namespace foundry::platform {

std::shared_ptr<Word8> ByteString::allocate(std::size_t n) {
  constexpr std::align_val_t kAlign{16};
  auto* p = static_cast<Word8*>(::operator new(n, kAlign));
  return std::shared_ptr<Word8>(p, [](Word8* q) { ::operator delete(q, kAlign); });
}

void errorEmpty(std::u32string_view function, std::u32string_view container,
                const CallStack& callStack) {
  String msg(function);
  msg += U": empty ";
  msg += container;
  throw ErrorCall(std::move(msg), callStack);
}

void errorByteOutOfRange(Int64 v) {
  String msg = U"toEnum{Word8}: tag (";
  showDecimal(v, msg);
  msg += U") is outside of bounds (0,255)";
  throw ErrorCall(std::move(msg));
}

ByteString ByteString::tail() const {
  if (len_ == 0) errorEmpty(U"tail", U"ByteString");
  return drop(1);
}

ByteString ByteString::copy(const void* p, std::size_t n) {
  return create(n, [&](Word8* dst) { std::memcpy(dst, p, n); });
}

ByteString ByteString::concat(const std::vector<ByteString>& chunks) {
  std::size_t total = 0;
  const ByteString* only = nullptr;
  std::size_t nonEmpty = 0;
  for (const auto& c : chunks) {
    total += c.size();
    if (!c.empty()) {
      only = &c;
      ++nonEmpty;
    }
  }
  if (nonEmpty == 0) return {};
  if (nonEmpty == 1) return *only;
  return create(total, [&](Word8* dst) {
    for (const auto& c : chunks) {
      if (c.empty()) continue;
      std::memcpy(dst, c.data(), c.size());
      dst += c.size();
    }
  });
}

ByteString operator+(const ByteString& a, const ByteString& b) {
  return ByteString::concat({a, b});
}

std::strong_ordering operator<=>(const ByteString& a, const ByteString& b) noexcept {
  std::size_t n = std::min(a.len_, b.len_);
  int c = n == 0 ? 0 : std::memcmp(a.ptr_, b.ptr_, n);
  if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.len_ <=> b.len_;
}

// A lazy byte string is a chain of counted nodes, released link by link. Each node is evaluated
// at most once: either it was built evaluated (a chunk and the rest), or it holds a thunk that
// yields the lazy byte string standing at this position. Readers see a node as immutable; the
// memo is filled by the thread that wins `state`, which holds that thread's running word
// (core/detail/deferred_wait.hpp) while the thunk runs, and published as deferred values are
// (`detail::publish`); a thread that finds it running waits at an interruptible point
// (`detail::awaitRunning`). A thunk that needs its own node would wait for itself: it gets
// ErrorCall "LazyByteString: a chunk depends on itself" instead, which then is the node's failure
// unless the thunk catches it. An asynchronous exception or a forced unwind that ends the thunk
// leaves the node unevaluated, the thunk kept. The thunk runs on the growing stack, the node held
// by its computing frame (core/detail/memo_cell.hpp), so strings whose thunks read one another
// nest as deep as they are chained, and a thunk may drop every handle to its own node.
struct LazyByteString::Node : Counted {
  explicit Node(ByteString c, LazyByteString r)
      : state(kDone), head(std::move(c)), rest(std::move(r)) {}
  explicit Node(std::function<LazyByteString()> t) : thunk(std::move(t)) {}

  // Makes the node evaluated: empty (head empty and rest empty) or a chunk with its rest.
  void force() const {
    if (state.load(std::memory_order_acquire) != kDone) [[unlikely]]
      evaluate();
    if (failure) [[unlikely]]
      std::rethrow_exception(failure);
  }

  // One thread runs the thunk; others that arrive meanwhile wait for it, and claim the node
  // themselves when the thread running it was interrupted (core/detail/memo_failure.hpp).
  [[gnu::noinline]] void evaluate() const {
    for (;;) {
      std::uint32_t st = state.load(std::memory_order_acquire);
      if (st == kDone) return;
      if (st == kIdle) {
        const std::uint32_t running = detail::runningWord();
        if (state.compare_exchange_strong(st, running, std::memory_order_acquire))
          return produce(running);
        continue;
      }
      if (detail::runningHere(st)) chunkLoop();
      detail::awaitRunning(state, detail::wordAddress(state), detail::unmarked(st),
                           detail::marked(st));
    }
  }

  // Runs the thunk of the node this thread has claimed, and publishes the outcome. Thunks that
  // force one another nest through this frame (the claim's above ends in a jump to it): it holds
  // little but the string the thunk gives and the node's hold.
  [[gnu::noinline]] void produce(std::uint32_t running) const {
    // The node lives until its chunk is handed back, whatever the thunk drops.
    const detail::Computing held(*this);
    try {
      // Here, or on a segment where the stack has no room.
      if (stackHasRoom()) [[likely]]
        keep(thunk());
      else
        produceOnSegment();
    } catch (...) {
      if (fail(running)) throw;
    }
    thunk = nullptr;
    publish(kDone, running);
  }

  // The same where the stack has no room left (out of line: what the switch to a segment needs
  // takes no room in a level's frame).
  [[gnu::noinline]] void produceOnSegment() const {
    growStack([this] { keep(thunk()); });
  }
  // Keeps the first chunk of what the thunk gave, and the rest. A thunk may yield another deferred
  // string: it is forced, and its first chunk and rest kept (an evaluated node is empty, head and
  // rest, or a chunk and the rest).
  [[gnu::noinline]] void keep(const LazyByteString& s) const {
    if (const Node* n = s.node()) {
      n->force();
      head = n->head;
      rest = n->rest;
    } else if (const ByteString* one = s.single()) {
      head = *one;
    }
  }

  // The failure being handled ended the thunk: true when it interrupted this thread (the node is
  // published idle again, the thunk kept, and the failure passes on); else it is kept as the
  // node's, to be published with it.
  [[gnu::noinline]] bool fail(std::uint32_t running) const noexcept {
    if (detail::failurePassesOn()) {
      publish(kIdle, running);
      return true;
    }
    failure = std::current_exception();
    return false;
  }

  void publish(std::uint32_t outcome, std::uint32_t running) const noexcept {
    detail::publish(state, detail::wordAddress(state), outcome, detail::marked(running));
  }

  // Raises ErrorCall "LazyByteString: a chunk depends on itself".
  [[noreturn, gnu::cold]] static void chunkLoop() { error(U"LazyByteString: a chunk depends on itself"); }

  // And the running words.
  static constexpr std::uint32_t kIdle = 0, kDone = 1;
  static_assert(kDone < detail::kLeastRunningWord);
  mutable std::atomic<std::uint32_t> state{kIdle};
  mutable std::function<LazyByteString()> thunk;
  mutable ByteString head;
  mutable LazyByteString rest;
  mutable std::exception_ptr failure;
};

const LazyByteString::Node* LazyByteString::node() const noexcept {
  return static_cast<const Node*>(node_.get());
}

LazyByteString LazyByteString::chunkNode(ByteString c, LazyByteString rest) {
  return LazyByteString(makeCounted<Node>(std::move(c), std::move(rest)));
}

LazyByteString LazyByteString::deferred(std::function<LazyByteString()> thunk) {
  return LazyByteString(makeCounted<Node>(std::move(thunk)));
}

LazyByteString LazyByteString::fromChunks(const std::vector<ByteString>& chunks) {
  LazyByteString s;
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) s = chunk(*it, std::move(s));
  return s;
}

const ByteString* LazyByteString::chunkAt(const LazyByteString& s, const LazyByteString*& next) {
  next = nullptr;
  const Node* n = s.node();
  if (n == nullptr) return s.single();
  n->force();
  if (n->head.empty()) return nullptr;
  next = &n->rest;
  return &n->head;
}

std::optional<std::pair<ByteString, LazyByteString>> LazyByteString::unconsNode() const {
  const Node* n = node();
  n->force();
  if (n->head.empty()) return std::nullopt;
  return std::pair{n->head, n->rest};
}

std::vector<ByteString> LazyByteString::toChunks() const {
  std::vector<ByteString> out;
  for (const ByteString& c : chunks()) out.push_back(c);
  return out;
}

Int LazyByteString::length() const {
  // Node by node in place, holding the first (and so every later one): a level of deferred
  // strings that read one another's lengths takes little stack.
  if (!node_) return one_.length();
  const Ref<Counted> held = node_;
  Int n = 0;
  for (const LazyByteString* s = this;;) {
    const Node* node = s->node();
    if (node == nullptr) return n + s->one_.length();
    node->force();
    if (node->head.empty()) return n;
    n += node->head.length();
    s = &node->rest;
  }
}

LazyByteString LazyByteString::take(Int64 n) const {
  if (n <= 0 || isEmpty()) return {};
  if (!node_) return LazyByteString(one_.take(n));
  return deferred([s = *this, n]() -> LazyByteString {
    auto step = s.uncons();
    if (!step) return {};
    const ByteString& c = step->first;
    if (c.length() >= n) return chunk(c.take(n), {});
    return chunk(c, step->second.take(n - c.length()));
  });
}

namespace {
// Walks to the cut n bytes in (n > 0): the chunks before it and the string after it. A cut at
// the end of a chunk leaves the string after it as it stands, unproduced.
LazyByteString walkToCut(LazyByteString s, Int64 n, std::vector<ByteString>* front) {
  while (true) {
    auto step = s.uncons();
    if (!step) return {};
    ByteString& c = step->first;
    if (c.length() > n) {
      if (front) front->push_back(c.take(n));
      return LazyByteString::chunk(c.drop(n), std::move(step->second));
    }
    n -= c.length();
    if (front) front->push_back(std::move(c));
    if (n == 0) return std::move(step->second);
    s = std::move(step->second);
  }
}
}  // namespace

LazyByteString LazyByteString::drop(Int64 n) const {
  if (n <= 0 || isEmpty()) return *this;
  if (!node_) return chunk(one_.drop(n), {});
  return deferred([s = *this, n] { return walkToCut(s, n, nullptr); });
}

std::pair<LazyByteString, LazyByteString> LazyByteString::splitAt(Int64 n) const {
  if (n <= 0 || isEmpty()) return {{}, *this};
  if (!node_) return {LazyByteString(one_.take(n)), chunk(one_.drop(n), {})};
  using Cut = std::pair<LazyByteString, LazyByteString>;
  Lazy<Cut> cut([s = *this, n] {
    std::vector<ByteString> front;
    LazyByteString back = walkToCut(s, n, &front);
    return Cut{fromChunks(front), std::move(back)};
  });
  return {deferred([cut] { return cut.force().first; }),
          deferred([cut] { return cut.force().second; })};
}

std::optional<Int64> LazyByteString::elemIndex(Word8 b) const {
  Int64 base = 0;
  for (const ByteString& c : chunks()) {
    if (auto i = c.elemIndex(b)) return base + *i;
    base += c.length();
  }
  return std::nullopt;
}

LazyByteString LazyByteString::tail() const {
  auto step = uncons();
  if (!step) errorEmpty(U"tail", U"LazyByteString");
  if (step->first.size() == 1) return std::move(step->second);
  return chunk(step->first.drop(1), std::move(step->second));
}

LazyByteString append(const LazyByteString& a, const LazyByteString& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  if (!a.node_) return LazyByteString::chunk(a.one_, b);
  return LazyByteString::deferred([a, b]() -> LazyByteString {
    auto step = a.uncons();
    if (!step) return b;
    return LazyByteString::chunk(step->first, append(step->second, b));
  });
}

namespace {
// Compares two chunk sequences byte by byte, whatever their chunk boundaries.
std::strong_ordering compareLazy(const LazyByteString& a, const LazyByteString& b) {
  auto ia = a.chunks().begin();
  auto ib = b.chunks().begin();
  std::size_t oa = 0, ob = 0;
  while (true) {
    bool ea = ia == std::default_sentinel, eb = ib == std::default_sentinel;
    if (ea || eb)
      return ea && eb ? std::strong_ordering::equal
             : ea     ? std::strong_ordering::less
                      : std::strong_ordering::greater;
    std::size_t n = std::min(ia->size() - oa, ib->size() - ob);
    int c = std::memcmp(ia->data() + oa, ib->data() + ob, n);
    if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    oa += n;
    ob += n;
    if (oa == ia->size()) ++ia, oa = 0;
    if (ob == ib->size()) ++ib, ob = 0;
  }
}
}  // namespace

bool operator==(const LazyByteString& a, const LazyByteString& b) {
  return compareLazy(a, b) == std::strong_ordering::equal;
}
std::strong_ordering operator<=>(const LazyByteString& a, const LazyByteString& b) {
  return compareLazy(a, b);
}

}  // namespace foundry::platform
