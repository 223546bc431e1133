#include <platform/bytes/bytestring.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <new>

#include <platform/core/detail/deferred_wait.hpp>
#include <platform/core/detail/memo_failure.hpp>
#include <platform/core/exception.hpp>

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
// (core/detail/deferred_wait.hpp) while the thunk runs. A thunk that needs its own node would wait
// for itself: it gets ErrorCall "LazyByteString: a chunk depends on itself" instead, which then
// is the node's failure unless the thunk catches it. An asynchronous exception or a forced
// unwind that ends the thunk leaves the node unevaluated, the thunk kept.
struct LazyByteString::Node : Counted {
  explicit Node(ByteString c, LazyByteString r)
      : state(kDone), head(std::move(c)), rest(std::move(r)) {}
  explicit Node(std::function<LazyByteString()> t) : thunk(std::move(t)) {}

  // Makes the node evaluated: empty (head empty and rest empty) or a chunk with its rest.
  void force() const {
    if (state.load(std::memory_order_acquire) != kDone) evaluate();
    if (failure) std::rethrow_exception(failure);
  }

  // One thread runs the thunk; others that arrive meanwhile wait for it, and claim the node
  // themselves when the thread running it was interrupted (core/detail/memo_failure.hpp).
  void evaluate() const {
    for (;;) {
      std::uint32_t expected = kIdle;
      const std::uint32_t running = detail::runningWord();
      if (state.compare_exchange_strong(expected, running, std::memory_order_acquire)) break;
      if (expected == kDone) return;
      if (detail::runningHere(expected)) chunkLoop();
      state.wait(expected, std::memory_order_acquire);  // until done, or idle again
    }
    try {
      // A thunk may yield another deferred string: walk to its first evaluated node.
      LazyByteString s = thunk();
      while (const Node* n = s.node()) {
        n->force();
        if (!n->head.empty() || !n->rest.isEmpty()) break;
        s = LazyByteString();
      }
      if (const Node* n = s.node()) {
        head = n->head;
        rest = n->rest;
      } else if (const ByteString* one = s.single()) {
        head = *one;
      }
    } catch (...) {
      if (detail::failurePassesOn()) {
        state.store(kIdle, std::memory_order_release);
        state.notify_all();
        throw;
      }
      failure = std::current_exception();
    }
    thunk = nullptr;
    state.store(kDone, std::memory_order_release);
    state.notify_all();
  }

  // Raises ErrorCall "LazyByteString: a chunk depends on itself".
  [[noreturn, gnu::cold]] static void chunkLoop() { error(U"LazyByteString: a chunk depends on itself"); }

  // And the running words.
  static constexpr std::uint32_t kIdle = 0, kDone = 1;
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
  Int n = 0;
  for (const ByteString& c : chunks()) n += c.length();
  return n;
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
