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
// instead of copying when s holds the block alone. An element a dropped version added stays in
// the block until the block goes, or until a moved version that holds the block alone grows
// over it.
//
// The indexed walks (`mapWithIndex`, `foldMapWithIndex`, `foldrWithIndex`, `foldlWithIndex`,
// `traverseWithIndex`) pass each element's position (from 0 at the front) first, then the
// element; `Functor`, `Foldable` and `Traversable` visit front to back.
//
// Thread-safety: values may be shared, read and grown from any thread: the claim of a block's
// next place is atomic, so of threads growing one version at once one grows in place and the
// others copy, each getting its own sequence.
#pragma once

#include <algorithm>
#include <atomic>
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
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {
template <class A>
struct SeqBlock;
}  // namespace detail

template <class A>
class Seq {
 public:
  using value_type = A;
  Seq() = default;
  // A copy shares the elements; a sequence of elements that cannot be copied is only moved.
  Seq(const Seq& o) noexcept : block_(o.block_), size_(o.size_) {
    static_assert(std::is_copy_constructible_v<A>, "a Seq of elements that cannot be copied is only moved");
  }
  Seq(Seq&& o) noexcept : block_(std::move(o.block_)), size_(std::exchange(o.size_, 0)) {}
  Seq& operator=(const Seq& o) noexcept {
    static_assert(std::is_copy_constructible_v<A>, "a Seq of elements that cannot be copied is only moved");
    block_ = o.block_;
    size_ = o.size_;
    return *this;
  }
  Seq& operator=(Seq&& o) noexcept {
    block_ = std::move(o.block_);
    size_ = std::exchange(o.size_, 0);
    return *this;
  }
  static Seq fromList(std::vector<A> xs);
  // The sequence with x at the back (`|>`); this one is unchanged.
  [[nodiscard]] Seq snoc(A x) const&;
  [[nodiscard]] Seq snoc(A x) &&;
  // The element at i, 0 <= i < size() (unchecked).
  [[nodiscard]] const A& index(std::size_t i) const noexcept { return begin()[i]; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] const A* begin() const noexcept { return block_ ? block_->slots() : nullptr; }
  [[nodiscard]] const A* end() const noexcept { return begin() + size_; }
  // The elements front to back, copied.
  [[nodiscard]] std::vector<A> toList() const { return std::vector<A>(begin(), end()); }
  friend bool operator==(const Seq& a, const Seq& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  using Block = detail::SeqBlock<A>;
  // Puts x after the elements; `alone`: this handle holds the block's only reference and is
  // being moved from, so no other version can see the block.
  [[gnu::always_inline]] void push(A&& x, bool alone);
  // The same into a new block.
  [[gnu::noinline]] void pushCopying(A&& x, bool alone);

  Ref<Block> block_;
  std::size_t size_ = 0;
};

namespace detail {
// The elements of the versions of a Seq grown from one another: `capacity` places after the
// header, the first `used` of them built. A version of n elements reads the first n; the one
// with n == used grows by claiming place n, and only the claimer builds there, so no place is
// built by two threads, nor read before the version that holds it exists.
template <class A>
struct SeqBlock : Counted {
  static_assert(alignof(A) <= 16, "pool blocks are 16-byte aligned");
  static constexpr std::size_t slotsOffset() { return (sizeof(SeqBlock) + alignof(A) - 1) / alignof(A) * alignof(A); }
  static std::size_t bytes(std::size_t capacity) { return slotsOffset() + capacity * sizeof(A); }

  explicit SeqBlock(std::size_t c) noexcept : capacity(c) {}
  // An empty block of c places.
  static Ref<SeqBlock> make(std::size_t c) {
    return Ref<SeqBlock>::adopt(::new (poolAllocate(bytes(c))) SeqBlock(c));
  }
  [[nodiscard]] A* slots() const noexcept {
    return reinterpret_cast<A*>(reinterpret_cast<char*>(const_cast<SeqBlock*>(this)) + slotsOffset());
  }

  // Claims place n for the version of n elements: false when a longer version has claimed it or
  // the block is full. `alone`: the caller's version is the only one, so the elements a dropped
  // longer version left behind go first.
  [[nodiscard]] bool claim(std::size_t n, bool alone) const noexcept {
    if (n >= capacity) return false;
    if (alone) {
      for (std::size_t i = used.load(std::memory_order_relaxed); i-- > n;) slots()[i].~A();
      used.store(n + 1, std::memory_order_relaxed);
      return true;
    }
    // The elements before n reach other threads with the versions that hold them; a place given
    // back by a failed build (`build`) is built again only after that build, so a claim acquires.
    return used.compare_exchange_strong(n, n + 1, std::memory_order_acquire, std::memory_order_relaxed);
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
  // A block of as many places as xs has elements, holding them (moved where a move cannot
  // raise). A vector of truth values holds bits, read one at a time.
  static Ref<SeqBlock> filled(std::vector<A>& xs) {
    std::size_t n = xs.size();
    Ref<SeqBlock> b = make(n);
    if constexpr (std::is_same_v<A, bool>) {
      for (std::size_t i = 0; i < n; ++i) ::new (static_cast<void*>(b->slots() + i)) bool(xs[i]);
    } else {
      fill(b->slots(), xs.data(), n, true);
    }
    b->used.store(n, std::memory_order_relaxed);
    return b;
  }
  // A new block of twice the room holding the n elements from `from` (moved when `steal`) and x
  // after them. x is built first, so that when it fails the elements at `from` are untouched.
  static Ref<SeqBlock> grown(const A* from, std::size_t n, bool steal, A&& x) {
    Ref<SeqBlock> b = make(n < 4 ? 4 : 2 * n);
    A* to = b->slots();
    ::new (static_cast<void*>(to + n)) A(std::move(x));
    try {
      fill(to, from, n, steal);
    } catch (...) {
      to[n].~A();
      throw;
    }
    b->used.store(n + 1, std::memory_order_relaxed);
    return b;
  }

  void destroy() const noexcept override {
    auto* self = const_cast<SeqBlock*>(this);
    for (std::size_t i = used.load(std::memory_order_relaxed); i-- > 0;) slots()[i].~A();
    std::size_t n = bytes(capacity);
    self->~SeqBlock();
    poolDeallocate(self, n);
  }

  const std::size_t capacity;
  mutable std::atomic<std::size_t> used{0};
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
Seq<A> Seq<A>::snoc(A x) const& {
  static_assert(std::is_copy_constructible_v<A>, "a Seq of elements that cannot be copied grows only by a move");
  Seq r = *this;
  r.push(std::move(x), false);
  return r;
}

template <class A>
Seq<A> Seq<A>::snoc(A x) && {
  push(std::move(x), block_ && block_->unique());
  return std::move(*this);
}

template <class A>
inline void Seq<A>::push(A&& x, bool alone) {
  const Block* b = block_.get();
  if (b == nullptr || !b->claim(size_, alone)) return pushCopying(std::move(x), alone);
  b->build(size_, std::move(x));
  ++size_;
}

template <class A>
void Seq<A>::pushCopying(A&& x, bool alone) {
  block_ = Block::grown(begin(), size_, alone, std::move(x));
  ++size_;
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
namespace detail {
template <class F, class B, class A>
B seqFoldrLazy(const std::shared_ptr<const std::pair<Seq<A>, F>>& c, std::size_t i, const B& z) {
  if (i >= c->first.size()) return z;
  Lazy<B> rest([c, i, z] { return seqFoldrLazy<F, B, A>(c, i + 1, z); });
  return c->second(static_cast<Int>(i), c->first.index(i), rest);
}
}  // namespace detail
// f(0, x0, f(1, x1, ... f(n-1, x(n-1), z))). When f takes the accumulator as a `Lazy<B>`, the
// fold of the rest is computed only if f forces it; a function taking a plain B gets a loop from
// the back.
template <class F, class B, class A>
[[nodiscard]] B foldrWithIndex(F f, B z, const Seq<A>& s) {
  if constexpr (std::is_invocable_v<F&, Int, const A&, B>) {
    for (std::size_t i = s.size(); i-- > 0;) z = f(static_cast<Int>(i), s.index(i), std::move(z));
    return z;
  } else {
    auto c = std::make_shared<const std::pair<Seq<A>, F>>(s, std::move(f));
    return detail::seqFoldrLazy<F, B, A>(c, 0, z);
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
