// platform/memory/counted.hpp
//
// The node substrate: intrusively counted immutable nodes, their owning handle and their pooled
// maker, for every engine that links nodes into graphs (builder trees, decoder steps, computation
// graphs, continuations, parse results). A node starts with one reference; dropping the last one
// destroys it. Three things keep that cheap and safe:
// - a node whose count is 1 belongs to the caller alone, so releasing it needs no atomic
//   read-modify-write: a fresh node that was never shared dies with one load;
// - a node dying while another dies on the same thread (the next link of a long chain) is queued
//   and destroyed by the outermost release, so destroying a chain of any length does not nest;
// - a handle may be unowned (tagged in its low bit) for process-wide nodes, and copying it then
//   never touches the count.
//
//   namespace platform = foundry::platform;
//   struct Cell : platform::Counted {
//     Cell(int v, platform::Ref<Cell> n) : value(v), next(std::move(n)) {}
//     int value;
//     platform::Ref<Cell> next;
//   };
//   platform::Ref<Cell> c = platform::makeCounted<Cell>(1, nullptr);   // count 1, in a pool block
//   platform::Ref<Cell> d = c;                                        // count 2
//   c->value;                                                         // 1
//
// Thread-safety: counts are atomic, so handles to one node may be copied and dropped on any
// threads at once; the queue of dying nodes is per thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include <platform/memory/pool.hpp>

namespace foundry::platform {

// The base of counted nodes. A node is immutable once built and shared through `Ref`.
class Counted {
 public:
  // Destroys the node and frees its storage. Called by `release` once the count reaches zero;
  // call it directly only on a node whose last reference the caller has just dropped (`unref`).
  virtual void destroy() const noexcept = 0;

  // Adds a reference.
  void retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; true when it was the last, and destroying the node is the caller's
  // (through `dispose`, or `destroy` where nesting cannot happen).
  [[nodiscard]] bool unref() const noexcept {
    return refs_.load(std::memory_order_acquire) == 1 ||
           refs_.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }
  // Destroys a node whose count is zero, without nesting in another destruction on this thread.
  void dispose() const noexcept;
  // Drops one reference, destroying the node when it was the last.
  void release() const noexcept {
    if (unref()) dispose();
  }
  // True when the caller's reference is the only one.
  [[nodiscard]] bool unique() const noexcept { return refs_.load(std::memory_order_acquire) == 1; }

 protected:
  Counted() noexcept = default;
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  virtual ~Counted() = default;

 private:
  friend struct CountedQueue;
  friend struct CountedKept;
  // The count while the node lives; once it is dead and queued (or kept), the next node.
  mutable std::atomic<std::intptr_t> refs_{1};
};

// The nodes waiting to be destroyed on this thread while one is.
struct CountedQueue {
  bool draining = false;
  const Counted* head = nullptr;

  void push(const Counted* p) noexcept {
    p->refs_.store(reinterpret_cast<std::intptr_t>(head), std::memory_order_relaxed);
    head = p;
  }
  void drain() noexcept;
};
[[gnu::tls_model("initial-exec")]] extern constinit thread_local CountedQueue countedQueue;

// Nodes that a thread keeps past their last reference for a caller that still reads them (a memo
// cell whose own computation dropped every handle to it, core/detail/memo_cell.hpp): a list, newest
// first, linked through the nodes' counts as the queue's are. Nothing but the list reaches them.
struct CountedKept {
  const Counted* head = nullptr;

  // p: a node whose last reference the caller has just dropped (`unref` gave true).
  void push(const Counted* p) noexcept {
    p->refs_.store(reinterpret_cast<std::intptr_t>(head), std::memory_order_relaxed);
    head = p;
  }
  // The node pushed before p.
  static const Counted* below(const Counted* p) noexcept {
    return reinterpret_cast<const Counted*>(p->refs_.load(std::memory_order_relaxed));
  }
  // Destroys the nodes pushed since the head was mark, newest first.
  void destroyDownTo(const Counted* mark) noexcept;
  // Destroys the node below `above` (or the head, for a null `above`), which must be there.
  void destroyBelow(const Counted* above) noexcept;
};

inline void Counted::dispose() const noexcept {
  CountedQueue& q = countedQueue;
  if (q.draining) {
    q.push(this);
    return;
  }
  q.draining = true;
  destroy();
  if (q.head != nullptr) q.drain();
  q.draining = false;
}

// An owning handle on a counted node of type T (or of a type derived from it): it holds one
// reference, or none when it is empty or unowned. An unowned handle (`unowned`) never touches the
// count, for nodes that live for the whole process. The handle is one pointer wide.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}  // NOLINT: implicit like a pointer

  // Takes over the one reference a new node (not null) starts with.
  [[nodiscard]] static Ref adopt(const T* fresh) noexcept { return Ref(bitsOf(fresh)); }
  // A further reference to a node that is owned elsewhere.
  [[nodiscard]] static Ref share(const T* node) noexcept {
    if (node != nullptr) node->retain();
    return Ref(bitsOf(node));
  }
  // A handle that does not own its node; the node must outlive every copy.
  [[nodiscard]] static Ref unowned(const T* node) noexcept {
    return node == nullptr ? Ref() : Ref(bitsOf(node) | 1);
  }

  Ref(const Ref& o) noexcept : bits_(o.bits_) {
    if (o.owning()) get()->retain();
  }
  Ref(Ref&& o) noexcept : bits_(std::exchange(o.bits_, kEmpty)) {}
  template <class U>
    requires std::is_convertible_v<const U*, const T*>
  Ref(const Ref<U>& o) noexcept : bits_(convert(o)) {  // NOLINT: implicit like a pointer
    if (owning()) get()->retain();
  }
  template <class U>
    requires std::is_convertible_v<const U*, const T*>
  Ref(Ref<U>&& o) noexcept : bits_(convert(o)) {  // NOLINT: implicit like a pointer
    o.bits_ = kEmpty;
  }
  Ref& operator=(Ref o) noexcept {
    swap(o);
    return *this;
  }
  ~Ref() {
    if (owning()) get()->release();
  }
  void swap(Ref& o) noexcept { std::swap(bits_, o.bits_); }
  void reset() noexcept { Ref().swap(*this); }

  [[nodiscard]] const T* get() const noexcept {
    return reinterpret_cast<const T*>(bits_ & ~std::uintptr_t{1});
  }
  const T* operator->() const noexcept { return get(); }
  const T& operator*() const noexcept { return *get(); }
  explicit operator bool() const noexcept { return bits_ != kEmpty; }
  // True when this handle holds a reference (it is neither empty nor unowned).
  [[nodiscard]] bool owning() const noexcept { return (bits_ & 1) == 0; }
  // Gives up the reference without releasing it: the caller now owns it if `owning()` was true.
  [[nodiscard]] const T* leak() noexcept { return get_and_clear(); }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.get() == b.get(); }

 private:
  template <class U>
  friend class Ref;
  // Empty is the tagged null pointer, so that one bit tells whether a handle owns a reference.
  static constexpr std::uintptr_t kEmpty = 1;
  explicit Ref(std::uintptr_t bits) noexcept : bits_(bits == 0 ? kEmpty : bits) {}
  static std::uintptr_t bitsOf(const T* p) noexcept { return reinterpret_cast<std::uintptr_t>(p); }
  template <class U>
  static std::uintptr_t convert(const Ref<U>& o) noexcept {
    if (!o) return kEmpty;
    return bitsOf(static_cast<const T*>(o.get())) | (o.bits_ & 1);
  }
  const T* get_and_clear() noexcept {
    const T* p = get();
    bits_ = kEmpty;
    return p;
  }
  std::uintptr_t bits_ = kEmpty;
};

// The concrete type of a node made by `makeCounted`: destroying it is one direct call that
// returns its block to the pool.
template <class Node>
struct Pooled final : Node {
  using Node::Node;
  void destroy() const noexcept override {
    auto* self = const_cast<Pooled*>(this);
    self->~Pooled();
    detail::poolDeallocate(self, sizeof(Pooled));
  }
};

// Makes a node of type Node from args in a pool block and returns the handle owning it. Node
// derives from `Counted`, leaves `destroy` to `Pooled`, and is not final.
template <class Node, class... Args>
[[nodiscard]] Ref<Node> makeCounted(Args&&... args) {
  static_assert(std::is_base_of_v<Counted, Node>, "counted nodes derive from platform::Counted");
  static_assert(!std::is_final_v<Node>, "makeCounted derives Pooled<Node> from the node");
  static_assert(alignof(Pooled<Node>) <= 16, "pool blocks are 16-byte aligned");
  void* mem = detail::poolAllocate(sizeof(Pooled<Node>));
  try {
    return Ref<Node>::adopt(::new (mem) Pooled<Node>(std::forward<Args>(args)...));
  } catch (...) {
    detail::poolDeallocate(mem, sizeof(Pooled<Node>));
    throw;
  }
}

}  // namespace foundry::platform
