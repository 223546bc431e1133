// platform/data/seq.hpp
//
// `Seq<A>`: a finite sequence, front (index 0) to back, that grows at the back (`snoc`) in
// amortised constant time, every earlier version staying as it was.
//
//   namespace platform = foundry::platform;
//   auto s = platform::Seq<int>().snoc(1).snoc(2);
//   s.index(0);                  // 1
//   s.size();                    // 2
//   auto t = s.snoc(3), u = s.snoc(4);   // {1, 2, 3} and {1, 2, 4}; s is still {1, 2}
//   platform::mapWithIndex([](platform::Int i, int x) { return i * 10 + x; }, s).toList();  // {1, 12}
//
// The versions grown from one another share one block of elements: a version that ends the
// block's elements claims the next place and grows in place, and any other version (an older
// one, or one whose block is full) copies its elements into a new block of twice the size. So
// `s = s.snoc(x)` copies each element a few times in all, and `s = std::move(s).snoc(x)` moves
// instead of copying when no other version shares s's elements. An element is destroyed once no
// version holds it, even when it holds earlier versions of its own sequence (a history); an
// element with a trivial destructor owns nothing, and its place is only reused or freed with
// the block.
//
// The indexed walks (`mapWithIndex`, `foldMapWithIndex`, `foldrWithIndex`, `foldlWithIndex`,
// `traverseWithIndex`) pass each element's position (from 0 at the front) first, then the
// element; `Functor`, `Foldable` and `Traversable` visit front to back.
//
// Thread-safety: values may be shared, read, grown and dropped from any thread: the claim of a
// block's next place is atomic, so of threads growing one version at once one grows in place
// and the others copy, each getting its own sequence.
#pragma once

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/conslist.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {
template <class A>
struct SeqBlock;
template <class A>
class SeqHold;
// Raises ErrorCall "Seq.snoc: elements that cannot be copied are still read by a lazy fold".
[[noreturn]] void seqElementsHeld();
// Well-formed where an element can be made from a copy of one, as a block copies it; an alias,
// so the question is asked anew wherever it is used (a trait or a constraint keeps its answer).
template <class E>
using SeqElementCopy = decltype(::new (static_cast<void*>(nullptr)) E(std::declval<const E&>()));
}  // namespace detail

template <class A>
class Seq {
 public:
  using value_type = A;
  Seq() = default;
  // A copy shares the elements. A sequence of elements that cannot be copied is only moved: it
  // has no copy nor copy assignment (`std::is_copy_constructible_v` is false).
  //
  // An element may hold versions of its own sequence (a history's entry, an aggregate whose
  // field is the sequence before it): whether it can be copied then asks whether its Seq can,
  // which asks whether an element can be made from a copy of one. An element whose copy is
  // decided where its class ends (an implicit or defaulted copy), its class still incomplete
  // there, finds that it cannot: neither it nor its Seq copies, and both move. One that declares
  // its copy constructor copies. So the copy asks in its own deduction (E, defaulted to A), anew
  // each time, never through a trait or a constraint, which keep their answer (a compiler stops
  // at a constraint that depends on itself, and clang asks at the end of the element's class):
  // the traits answer with every compiler, whichever is asked first. The copy is a template that
  // takes only a Seq before it asks, so that no other argument asks about the element; the
  // deleted copy (from a `const volatile` sequence, which no copy prefers) stands in for the
  // implicit one.
  template <class O, class = std::enable_if_t<std::is_same_v<O, Seq>>, class E = A,
            class = detail::SeqElementCopy<E>>
  Seq(const O& o) noexcept : block_(o.block_), size_(o.size_) {  // NOLINT: implicit, a copy
    if (block_ != nullptr) block_->retain(size_);
  }
  Seq(const volatile Seq&) = delete;
  Seq(Seq&& o) noexcept
      : block_(std::exchange(o.block_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  template <class O, class = std::enable_if_t<std::is_same_v<O, Seq>>, class E = A,
            class = detail::SeqElementCopy<E>>
  Seq& operator=(const O& o) noexcept {
    Seq(o).swap(*this);
    return *this;
  }
  Seq& operator=(const volatile Seq&) = delete;
  Seq& operator=(Seq&& o) noexcept {
    Seq(std::move(o)).swap(*this);
    return *this;
  }
  ~Seq() {
    if (block_ != nullptr) block_->release(size_);
  }
  static Seq fromList(std::vector<A> xs);
  // The sequence with x at the back (`|>`); this one is unchanged. Elements that cannot be
  // copied grow only the moved sequence.
  [[nodiscard]] Seq snoc(A x) const&
    requires std::is_copy_constructible_v<A>;
  // Failure: a sequence of elements that cannot be copied whose block is full and still read by
  // a lazy fold's rests (`foldrWithIndex`) cannot move its elements to grow: ErrorCall
  // "Seq.snoc: elements that cannot be copied are still read by a lazy fold", the sequence
  // unchanged.
  [[nodiscard]] Seq snoc(A x) &&;
  // The element at i, 0 <= i < size() (unchecked).
  [[nodiscard]] const A& index(std::size_t i) const noexcept { return begin()[i]; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] const A* begin() const noexcept {
    return block_ != nullptr ? block_->slots() : nullptr;
  }
  [[nodiscard]] const A* end() const noexcept { return begin() + size_; }
  // The elements front to back, copied.
  [[nodiscard]] std::vector<A> toList() const
    requires std::is_copy_constructible_v<A>
  {
    return std::vector<A>(begin(), end());
  }
  friend bool operator==(const Seq& a, const Seq& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  friend class detail::SeqHold<A>;
  using Block = detail::SeqBlock<A>;
  void swap(Seq& o) noexcept {
    std::swap(block_, o.block_);
    std::swap(size_, o.size_);
  }

  // The block and the version's length: the version holds one count of the block (`SeqBlock`),
  // and is empty (no block) exactly when its length is 0.
  const Block* block_ = nullptr;
  std::size_t size_ = 0;
};

namespace detail {
// The elements of the versions of a Seq grown from one another: `capacity` places after the
// header, the first `used` of them built, and after them the counts of the versions. A version
// of n elements reads the first n; the one with n == used grows by claiming place n, and only
// the claimer builds there, so no place is built by two threads, nor read before the version
// that holds it exists.
//
// An element that owns something (a destructor that does something) may own a version of its
// own block: a history's entry holds the version before it. So such a block counts per place
// (`kPerPlace`): place k's count is the number of versions of k + 1 elements, plus one while
// place k + 1 is built (each built place holds the one before it). When a place's count
// reaches 0, no version reads it and nothing is built after it: its element is destroyed and
// the place before it is released in turn, down to the first, with which the block goes (a
// loop, queued behind the thread's dying nodes, so that no destruction nests). An element at
// place k was made from values that existed before it, so the versions of its block that it
// holds have at most k elements and never keep it alive: every element goes once no version
// holds it, and all of them with the last version outside the block. (A deferred value or a
// mutable cell that hands an element a longer version later ties a cycle, which keeps its
// elements as any counted cycle does.) The elements of other types own nothing, so one count
// of all the versions does, and their places are reused or freed with the block.
template <class A>
struct SeqBlock final : Counted {
  static_assert(alignof(A) <= 16, "pool blocks are 16-byte aligned");
  static constexpr bool kPerPlace = !std::is_trivially_destructible_v<A>;
  static constexpr std::size_t slotsOffset() { return (sizeof(SeqBlock) + alignof(A) - 1) / alignof(A) * alignof(A); }
  static constexpr std::size_t countsOffset(std::size_t capacity) {
    std::size_t end = slotsOffset() + capacity * sizeof(A);
    return (end + alignof(std::size_t) - 1) / alignof(std::size_t) * alignof(std::size_t);
  }
  static constexpr std::size_t bytes(std::size_t capacity) {
    return countsOffset(capacity) + (kPerPlace ? capacity : 1) * sizeof(std::size_t);
  }

  explicit SeqBlock(std::size_t c) noexcept : capacity(c) {}

  [[nodiscard]] A* slots() const noexcept {
    return reinterpret_cast<A*>(reinterpret_cast<char*>(const_cast<SeqBlock*>(this)) + slotsOffset());
  }
  [[nodiscard]] std::size_t* counts() const noexcept {
    return reinterpret_cast<std::size_t*>(reinterpret_cast<char*>(const_cast<SeqBlock*>(this)) +
                                          countsOffset(capacity));
  }
  // The count that a version of n >= 1 elements holds.
  [[nodiscard]] std::atomic_ref<std::size_t> countOf(std::size_t n) const noexcept {
    return std::atomic_ref<std::size_t>(counts()[kPerPlace ? n - 1 : 0]);
  }
  // Sets the count of place k (or the block's) to 1, as its first holder takes it.
  void startCount(std::size_t k) const noexcept {
    ::new (static_cast<void*>(counts() + k)) std::size_t(1);
  }
  // Drops one of count c: true when it was the last. A count of 1 belongs to the caller alone,
  // so it goes without a read-modify-write.
  static bool drop(std::atomic_ref<std::size_t> c) noexcept {
    return c.load(std::memory_order_acquire) == 1 || c.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }

  // A further version of n elements. The count needs no order: the caller holds a version of
  // n elements already, and hands the new one on as it hands any value. The flag is published:
  // a thread that later drops the last version, or grows one in place, must see that a second
  // version has existed.
  void retain(std::size_t n) const noexcept {
    countOf(n).fetch_add(1, std::memory_order_relaxed);
    if constexpr (kPerPlace) {
      if (!shared.load(std::memory_order_acquire)) shared.store(true, std::memory_order_release);
    }
  }
  // Drops a version of n elements.
  void release(std::size_t n) const noexcept {
    if (!drop(countOf(n))) return;
    if constexpr (kPerPlace) {
      top = n - 1;
      whole = !shared.load(std::memory_order_acquire);
      dispose();
    } else {
      free();
    }
  }
  // True when the caller's version of n elements is the only one of its length (of any length,
  // for an element that owns nothing): then place n is not built (or, owning nothing, no version
  // reads it), and only the caller can claim it.
  [[nodiscard]] bool sole(std::size_t n) const noexcept {
    return countOf(n).load(std::memory_order_acquire) == 1;
  }
  // True when the caller's version of n elements is the only version at all: for an element
  // that owns something, the block's only version ever (`shared`), after which no version but
  // the caller's can come to exist.
  [[nodiscard]] bool alone(std::size_t n) const noexcept {
    if constexpr (kPerPlace) {
      return !shared.load(std::memory_order_acquire);
    } else {
      return sole(n);
    }
  }

  // True when the caller's version of n elements is the only version at all, counted exactly:
  // for an element that owns something, every place up to n - 1 held once (by the caller's
  // version, or by the place after it), which reads n counts.
  [[nodiscard]] bool onlyVersion(std::size_t n) const noexcept {
    if constexpr (kPerPlace) {
      for (std::size_t k = 0; k < n; ++k)
        if (std::atomic_ref<std::size_t>(counts()[k]).load(std::memory_order_acquire) != 1)
          return false;
      return true;
    } else {
      return sole(n);
    }
  }

  // Claims place n for a version of n elements: false when a longer version has claimed it or
  // the block is full. `isSole`: no other thread can claim it (`sole`, on a handle being moved
  // from), so a store does. A place given back by a failed build (`build`) or by a destroyed
  // element (`destroy`) may be claimed by another thread, which builds in the same bytes, so a
  // claim acquires.
  [[nodiscard]] bool claim(std::size_t n, bool isSole) const noexcept {
    if (n >= capacity) return false;
    if (isSole) {
      used.store(n + 1, std::memory_order_release);
      return true;
    }
    return used.compare_exchange_strong(n, n + 1, std::memory_order_acquire);
  }
  // Builds x in the claimed place n; when that fails the place is free again (no version of
  // n + 1 elements exists to claim the next one meanwhile).
  void build(std::size_t n, A&& x) const {
    try {
      ::new (static_cast<void*>(slots() + n)) A(std::move(x));
    } catch (...) {
      used.store(n, std::memory_order_release);
      throw;
    }
  }
  // Counts the version of n + 1 elements built at place n. `moved`: it takes over the caller's
  // version of n elements, whose count place n now holds; otherwise the caller's version stays.
  void settle(std::size_t n, bool moved) const noexcept {
    if constexpr (kPerPlace) {
      startCount(n);
      if (!moved) retain(n);
    } else {
      if (!moved) retain(1);
    }
  }
  // Counts n built places, held by a new version of n elements.
  void settleAll(std::size_t n) const noexcept {
    if constexpr (kPerPlace) {
      std::uninitialized_fill_n(counts(), n, std::size_t{1});
    } else {
      startCount(0);
    }
    used.store(n, std::memory_order_release);
  }

  // A block of c places, none of them built, not yet counted.
  static SeqBlock* make(std::size_t c) { return ::new (poolAllocate(bytes(c))) SeqBlock(c); }
  // Frees the block, whose elements are destroyed (or own nothing).
  void free() const noexcept {
    auto* self = const_cast<SeqBlock*>(this);
    std::size_t n = bytes(capacity);
    self->~SeqBlock();
    poolDeallocate(self, n);
  }
  // Builds n elements at `to` from those at `from`, moved when `steal` (copied where a move
  // might raise). A failing copy destroys what it built. Elements that cannot be copied are
  // always moved: their sequences are never copied, so a version holds its block alone.
  static void fill(A* to, const A* from, std::size_t n, bool steal) {
    if constexpr (std::is_trivially_copyable_v<A>) {
      if (n != 0) std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(A));
    } else {
      std::size_t i = 0;
      try {
        for (; i < n; ++i) {
          if constexpr (std::is_copy_constructible_v<A>) {
            if (steal)
              ::new (static_cast<void*>(to + i)) A(std::move_if_noexcept(const_cast<A&>(from[i])));
            else
              ::new (static_cast<void*>(to + i)) A(from[i]);
          } else {
            ::new (static_cast<void*>(to + i)) A(std::move(const_cast<A&>(from[i])));
          }
        }
      } catch (...) {
        while (i > 0) to[--i].~A();
        throw;
      }
    }
  }
  // A block of as many places as xs has elements (at least one), holding them (moved where a
  // move cannot raise). A vector of truth values holds bits, read one at a time.
  static const SeqBlock* filled(std::vector<A>& xs) {
    std::size_t n = xs.size();
    SeqBlock* b = make(n);
    try {
      if constexpr (std::is_same_v<A, bool>) {
        for (std::size_t i = 0; i < n; ++i) ::new (static_cast<void*>(b->slots() + i)) bool(xs[i]);
      } else {
        fill(b->slots(), xs.data(), n, true);
      }
    } catch (...) {
      b->free();
      throw;
    }
    b->settleAll(n);
    return b;
  }
  // A new block of twice the room holding the n elements from `from` (moved when `steal`) and x
  // after them. x is built first, so that when it fails the elements at `from` are untouched.
  [[gnu::noinline]] static const SeqBlock* grown(const A* from, std::size_t n, bool steal, A&& x) {
    SeqBlock* b = make(n < 4 ? 4 : 2 * n);
    A* to = b->slots();
    try {
      ::new (static_cast<void*>(to + n)) A(std::move(x));
      try {
        fill(to, from, n, steal);
      } catch (...) {
        to[n].~A();
        throw;
      }
    } catch (...) {
      b->free();
      throw;
    }
    b->settleAll(n + 1);
    return b;
  }

  // Destroys the elements from place `top`, whose count has reached 0, down to the first place
  // whose count stays above 0, and frees the block when that is none. A place released while
  // another version may claim it gives its bytes back to a claim (`used`) before it releases
  // the place before it, after which another thread may claim or free that place. With
  // `whole` (the block's only version ever is gone), every element goes.
  void destroy() const noexcept override {
    if constexpr (kPerPlace) {
      if (whole) {
        for (std::size_t k = top + 1; k-- > 0;) slots()[k].~A();
      } else {
        for (std::size_t k = top;; --k) {
          slots()[k].~A();
          if (k == 0) break;
          // A count of 1 is place k's alone: no version of k elements exists to claim place k.
          std::atomic_ref<std::size_t> before(counts()[k - 1]);
          if (before.load(std::memory_order_acquire) != 1) {
            used.store(k, std::memory_order_release);
            if (before.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
          }
        }
      }
    }
    free();
  }

  const std::size_t capacity;
  mutable std::atomic<std::size_t> used{0};
  // The place whose count reached 0, for `destroy`; written by the one thread that can see a
  // count of this block reach 0 until it releases the place before.
  mutable std::size_t top = 0;
  mutable bool whole = false;
  // True once a second version has come to exist (a copy, or a version grown from one that
  // stays), perhaps held by an element.
  mutable std::atomic<bool> shared{false};
};

// A further holder of a version's elements, for what reads them later than the call that was
// given the sequence (a lazy fold's rests): it counts as a version of the block, as a copy
// would, but it is no sequence (it neither grows nor is handed out), so elements that cannot be
// copied may be held too.
template <class A>
class SeqHold {
 public:
  explicit SeqHold(const Seq<A>& s) noexcept : block_(s.block_), size_(s.size_) { retain(); }
  SeqHold(const SeqHold& o) noexcept : block_(o.block_), size_(o.size_) { retain(); }
  SeqHold(SeqHold&& o) noexcept : block_(std::exchange(o.block_, nullptr)), size_(o.size_) {}
  SeqHold& operator=(const SeqHold&) = delete;
  ~SeqHold() {
    if (block_ != nullptr) block_->release(size_);
  }
  // The element at i < the version's size.
  [[nodiscard]] const A& operator[](std::size_t i) const noexcept { return block_->slots()[i]; }

 private:
  void retain() const noexcept {
    if (block_ != nullptr) block_->retain(size_);
  }
  const SeqBlock<A>* block_;
  std::size_t size_;
};
}  // namespace detail

template <class A>
Seq<A> Seq<A>::fromList(std::vector<A> xs) {
  Seq s;
  if (xs.empty()) return s;
  s.block_ = Block::filled(xs);
  s.size_ = xs.size();
  return s;
}

template <class A>
Seq<A> Seq<A>::snoc(A x) const&
  requires std::is_copy_constructible_v<A>
{
  Seq r;
  const Block* b = block_;
  if (b != nullptr && b->claim(size_, false)) {
    b->build(size_, std::move(x));
    b->settle(size_, false);
    r.block_ = b;
  } else {
    r.block_ = Block::grown(begin(), size_, false, std::move(x));
  }
  r.size_ = size_ + 1;
  return r;
}

template <class A>
Seq<A> Seq<A>::snoc(A x) && {
  const Block* b = block_;
  if (b == nullptr) {
    block_ = Block::grown(nullptr, 0, true, std::move(x));
  } else {
    // No other thread reads this handle (it is being moved from), so a count of 1 is its own.
    bool isSole = b->sole(size_);
    if (b->claim(size_, isSole)) {
      b->build(size_, std::move(x));
      b->settle(size_, true);
    } else {
      if constexpr (!std::is_copy_constructible_v<A>) {
        // They are moved, which no other version may see (a lazy fold's rests hold one).
        if (!b->onlyVersion(size_)) detail::seqElementsHeld();
      }
      block_ = Block::grown(b->slots(), size_, isSole && b->alone(size_), std::move(x));
      b->release(size_);
    }
  }
  ++size_;
  return std::move(*this);
}

struct SeqK {
  template <class A>
  using of = Seq<A>;
};
template <class A>
struct KindOf<Seq<A>> {
  using type = SeqK;
  using value = A;
};

// f(i, x) for the element x at each position i.
template <class F, class A>
[[nodiscard]] auto mapWithIndex(F f, const Seq<A>& s) {
  std::vector<std::decay_t<std::invoke_result_t<F&, Int, const A&>>> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out.push_back(f(static_cast<Int>(i), s.index(i)));
  return Seq<typename decltype(out)::value_type>::fromList(std::move(out));
}
// f(0, x0) <> (f(1, x1) <> (... <> (f(n-1, x(n-1)) <> mempty))).
template <class F, class A>
[[nodiscard]] auto foldMapWithIndex(F f, const Seq<A>& s) {
  using Mo = std::decay_t<std::invoke_result_t<F&, Int, const A&>>;
  std::vector<Mo> parts;
  parts.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) parts.push_back(f(static_cast<Int>(i), s.index(i)));
  return mconcatRight<Mo>(parts);
}
// f(0, x0, f(1, x1, ... f(n-1, x(n-1), z))). When f takes the accumulator as a `Lazy<B>`, the
// fold of the rest is computed only if f forces it, the force nesting on the growing stack
// (`lazyFoldr`), and the deferred rests hold s's version (its elements need not be copyable); a
// function taking a plain B gets a loop from the back.
template <class F, class B, class A>
[[nodiscard]] B foldrWithIndex(F f, B z, const Seq<A>& s) {
  if constexpr (std::is_invocable_v<F&, Int, const A&, B>) {
    for (std::size_t i = s.size(); i-- > 0;) z = f(static_cast<Int>(i), s.index(i), std::move(z));
    return z;
  } else {
    return lazyFoldr(
        IndexWalk{s.size()},
        [held = detail::SeqHold<A>(s), f = std::move(f)](std::size_t i,
                                                         const Lazy<B>& rest) mutable {
          return f(static_cast<Int>(i), held[i], rest);
        },
        std::move(z));
  }
}
// f(... f(f(z, 0, x0), 1, x1) ..., n-1, x(n-1)), a loop from the front.
template <class F, class B, class A>
[[nodiscard]] B foldlWithIndex(F f, B z, const Seq<A>& s) {
  for (std::size_t i = 0; i < s.size(); ++i) z = f(std::move(z), static_cast<Int>(i), s.index(i));
  return z;
}
// Runs f(i, x) front to back and gives the sequence of their values.
template <class F, class A>
[[nodiscard]] auto traverseWithIndex(F f, const Seq<A>& s) {
  using FB = std::decay_t<std::invoke_result_t<F&, Int, const A&>>;
  using AK = KindOf_t<FB>;
  using B = ValueOf_t<FB>;
  // The values gathered back to front in a persistent list (a cons shares the rest, where a
  // vector would be copied at every element), put in order once at the end.
  auto acc = Applicative<AK>::pure(ConsList<B>{});
  for (std::size_t i = 0; i < s.size(); ++i)
    acc = platform::liftA2([](const ConsList<B>& bs, const B& b) { return bs.cons(b); }, acc,
                           f(static_cast<Int>(i), s.index(i)));
  return Functor<AK>::fmap([](const ConsList<B>& bs) { return Seq<B>::fromList(bs.toVectorReversed()); }, acc);
}

template <>
struct Functor<SeqK> {
  template <class F, class A>
  static auto fmap(F f, const Seq<A>& s) {
    return mapWithIndex([&f](Int, const A& x) { return f(x); }, s);
  }
};
template <>
struct Foldable<SeqK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Seq<A>& s) {
    for (std::size_t i = s.size(); i-- > 0;) z = f(s.index(i), std::move(z));
    return z;
  }
  template <class A>
  static std::vector<A> toList(const Seq<A>& s) {
    return s.toList();
  }
};
template <>
struct Traversable<SeqK> {
  template <class AK, class F, class A>
  static auto traverse(F f, const Seq<A>& s) {
    return traverseWithIndex([&f](Int, const A& x) { return f(x); }, s);
  }
};

}  // namespace foundry::platform
