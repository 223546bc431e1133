// platform/core/lazylist.hpp
//
// `LazyList<A>`: a list that a container can hold whether it is finite or endless. A finite one
// is its vector; an endless one computes each element when first looked at and keeps it, so
// every look at a position sees the same value, from any thread. `repeat` keeps its one value
// only, so walking it allocates nothing however far the walk goes.
//
//   namespace platform = foundry::platform;
//   using platform::LazyList;
//   LazyList<int> xs{1, 2, 3};                            // finite: xs.vector() == {1, 2, 3}
//   auto ones = LazyList<int>::repeat(1);                 // endless
//   auto squares = LazyList<int>::generate([](std::size_t i) { return int(i * i); });
//   squares.take(4);                                      // {0, 1, 4, 9}
//   squares.drop(2)[0];                                   // 4, sharing squares' elements
//   for (int x : squares | std::views::take(3)) std::printf("%d ", x);   // a forward range
//   ones.vector();                                        // throws ErrorCall "LazyList: endless list"
//
// What needs every element (`vector`, a comparison of two endless lists, display)
// raises ErrorCall "<what>: endless list" for an endless list instead of running forever.
// Comparing an endless list with a finite one is decided by the finite one's end.
//
// A producer may read the elements of its own list made before the one it is making (a knot tied
// on purpose); asking for that element or a later one raises ErrorCall "LazyList: an element
// depends on itself" there, and the list fails from that position on. An asynchronous exception
// or a forced unwind that ends the producer's call fails nothing: it passes on to that thread,
// and the next reader of the position makes it.
//
// `Functor` (tag `LazyListK`) is `mapLazyList`.
//
// Thread-safety: values may be shared and read from any thread; an endless list's producer runs
// under its list's lock, one element at a time.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ranges>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/detail/memo_failure.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {
// Raises ErrorCall "<what>: endless list".
[[noreturn]] void endlessList(std::string_view what);
// Raises ErrorCall "LazyList.endlessFrom: the list ended".
[[noreturn]] void endlessListEnded();
// Raises ErrorCall "LazyList: an element depends on itself".
[[noreturn]] void endlessListLoop();

// The elements of an endless list, by position.
template <class A>
struct EndlessNode : Counted {
  [[nodiscard]] virtual const A& at(std::size_t i) const = 0;
  // The one value at every position, for a repetition.
  [[nodiscard]] virtual const A* repeated() const noexcept { return nullptr; }
};

template <class A>
struct RepeatNode : EndlessNode<A> {
  explicit RepeatNode(A v) : x(std::move(v)) {}
  const A& at(std::size_t) const override { return x; }
  const A* repeated() const noexcept override { return &x; }
  A x;
};

// Elements made by next(), one call per position in order, kept in blocks of doubling size
// (block k holds 64 << k elements), so that a kept element never moves and reading one needs
// no lock. A call of next() that an asynchronous exception or a forced unwind ends makes no
// element and must leave next() to make the same position again.
template <class A, class Next>
struct PullNode : EndlessNode<A> {
  static constexpr std::size_t kFirst = 64;
  static constexpr std::size_t kBlocks = 52;

  explicit PullNode(Next n) : next(std::move(n)) {}
  ~PullNode() override {
    std::size_t n = filled.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < n; ++i) slot(i)->~A();
    for (std::size_t k = 0; k < kBlocks; ++k) {
      A* b = blocks[k].load(std::memory_order_relaxed);
      if (b == nullptr) break;
      ::operator delete(static_cast<void*>(b), std::align_val_t(alignof(A)));
    }
  }

  const A& at(std::size_t i) const override {
    if (i < filled.load(std::memory_order_acquire)) return *slot(i);
    // A producer asking its own list for an element not made yet would wait for itself.
    if (producing.load(std::memory_order_relaxed) == std::this_thread::get_id()) detail::endlessListLoop();
    std::lock_guard lock(mutex);
    while (filled.load(std::memory_order_relaxed) <= i) {
      if (failure) std::rethrow_exception(failure);
      std::size_t n = filled.load(std::memory_order_relaxed);
      A* place = room(n);
      producing.store(std::this_thread::get_id(), std::memory_order_relaxed);
      try {
        new (place) A(next());
      } catch (...) {
        producing.store(std::thread::id(), std::memory_order_relaxed);
        // An interrupted producer leaves its position unmade: the next reader calls it again.
        if (!detail::failurePassesOn()) failure = std::current_exception();
        throw;
      }
      producing.store(std::thread::id(), std::memory_order_relaxed);
      filled.store(n + 1, std::memory_order_release);
    }
    return *slot(i);
  }

 private:
  static std::pair<std::size_t, std::size_t> locate(std::size_t i) noexcept {
    std::size_t q = i / kFirst + 1;
    std::size_t k = static_cast<std::size_t>(std::bit_width(q)) - 1;
    return {k, i - kFirst * ((std::size_t{1} << k) - 1)};
  }
  A* slot(std::size_t i) const noexcept {
    auto [k, j] = locate(i);
    return blocks[k].load(std::memory_order_relaxed) + j;
  }
  // The place of element i, its block allocated when i is the block's first; under the lock.
  A* room(std::size_t i) const {
    auto [k, j] = locate(i);
    A* b = blocks[k].load(std::memory_order_relaxed);
    if (b == nullptr) {
      b = static_cast<A*>(::operator new(sizeof(A) * (kFirst << k), std::align_val_t(alignof(A))));
      blocks[k].store(b, std::memory_order_release);
    }
    return b + j;
  }

  mutable Next next;
  mutable std::mutex mutex;
  // The thread running next(), while it runs.
  mutable std::atomic<std::thread::id> producing{};
  mutable std::exception_ptr failure;
  mutable std::atomic<std::size_t> filled{0};
  mutable std::atomic<A*> blocks[kBlocks] = {};
};
}  // namespace detail

template <class A>
class LazyList {
 public:
  using value_type = A;
  // const A&, or bool for a list of bools (whose finite elements are packed bits).
  using const_reference = typename std::vector<A>::const_reference;

  LazyList() = default;
  LazyList(std::vector<A> xs) : items_(std::move(xs)) {}  // NOLINT: a finite list is its vector
  LazyList(std::initializer_list<A> xs) : items_(xs) {}

  // The endless list of x.
  static LazyList repeat(A x) { return LazyList(makeCounted<detail::RepeatNode<A>>(std::move(x)), 0); }
  // The endless list of f(0), f(1), ...: each computed once, when its position is first read.
  template <class F>
  static LazyList generate(F f) {
    return pulling([f = std::move(f), i = std::size_t{0}]() mutable {
      A x(f(i));
      ++i;
      return x;
    });
  }
  // The endless list of the range's elements, read in order as positions are first looked at.
  // The range is moved in (or must be a view that owns what it reads). Reaching its end raises
  // ErrorCall "LazyList.endlessFrom: the list ended".
  template <std::ranges::input_range R>
  static LazyList endlessFrom(R&& r) {
    static_assert(!std::is_lvalue_reference_v<R> || std::ranges::view<std::remove_cvref_t<R>>,
                  "endlessFrom takes the range by move, or a view owning what it reads");
    using V = std::views::all_t<R>;
    struct Walk {
      V view;
      std::optional<std::ranges::iterator_t<V>> it;
      bool made = false;  // *it is made: the next call moves past it
      A operator()() {
        if (!it) {
          it.emplace(std::ranges::begin(view));
        } else if (made) {
          ++*it;
          made = false;
        }
        if (*it == std::ranges::end(view)) detail::endlessListEnded();
        A x(**it);
        made = true;
        return x;
      }
    };
    return pulling(Walk{std::views::all(std::forward<R>(r)), std::nullopt});
  }

  [[nodiscard]] bool endless() const noexcept { return static_cast<bool>(node_); }
  // The one value of a repetition (a list made by `repeat`, or mapped from one), else null.
  [[nodiscard]] const A* repeated() const noexcept { return node_ ? node_->repeated() : nullptr; }

  // The elements of a finite list. An endless one raises ErrorCall "<what>: endless list".
  [[nodiscard]] const std::vector<A>& vector(std::string_view what = "LazyList") const& {
    if (node_) detail::endlessList(what);
    return items_;
  }
  [[nodiscard]] std::vector<A> vector(std::string_view what = "LazyList") && {
    if (node_) detail::endlessList(what);
    return std::move(items_);
  }
  [[nodiscard]] bool empty() const noexcept { return !node_ && items_.empty(); }
  // Element i (which a finite list must have).
  [[nodiscard]] const_reference operator[](std::size_t i) const {
    return node_ ? node_->at(start_ + i) : items_[i];
  }
  // The first n elements, or all of a shorter finite list.
  [[nodiscard]] std::vector<A> take(std::size_t n) const {
    if (!node_) return std::vector<A>(items_.begin(), items_.begin() + std::min(n, items_.size()));
    std::vector<A> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(node_->at(start_ + i));
    return out;
  }
  // The elements from position n on; an endless list's share its elements.
  [[nodiscard]] LazyList drop(std::size_t n) const {
    if (node_) return LazyList(node_, start_ + n);
    if (n >= items_.size()) return {};
    return std::vector<A>(items_.begin() + static_cast<std::ptrdiff_t>(n), items_.end());
  }

  class iterator {
   public:
    using value_type = A;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    const_reference operator*() const {
      return node_ ? node_->at(i_) : items_[static_cast<std::ptrdiff_t>(i_)];
    }
    const A* operator->() const
      requires std::is_reference_v<const_reference>
    {
      return &**this;
    }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++i_;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }
    friend bool operator==(const iterator& a, std::default_sentinel_t) { return !a.node_ && a.i_ == a.n_; }

   private:
    friend class LazyList;
    iterator(typename std::vector<A>::const_iterator items, std::size_t n,
             const detail::EndlessNode<A>* node, std::size_t i)
        : items_(items), node_(node), i_(i), n_(n) {}
    typename std::vector<A>::const_iterator items_{};
    const detail::EndlessNode<A>* node_ = nullptr;
    std::size_t i_ = 0;
    std::size_t n_ = 0;
  };
  [[nodiscard]] iterator begin() const noexcept {
    return node_ ? iterator({}, 0, node_.get(), start_)
                 : iterator(items_.begin(), items_.size(), nullptr, 0);
  }
  [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }

  // Equal elements, equally many. Two different endless lists raise ErrorCall
  // "LazyList ==: endless list"; an endless list is unequal to every finite one.
  friend bool operator==(const LazyList& a, const LazyList& b) {
    if (!a.node_ && !b.node_) return a.items_ == b.items_;
    if (!a.node_ || !b.node_) return false;
    if (a.node_ == b.node_ && a.start_ == b.start_) return true;
    detail::endlessList("LazyList ==");
  }
  // Lexicographic. Two different endless lists raise ErrorCall "LazyList compare: endless list".
  friend auto operator<=>(const LazyList& a, const LazyList& b)
    requires std::three_way_comparable<A>
  {
    using R = std::compare_three_way_result_t<A>;
    if (!a.node_ && !b.node_) return R(a.items_ <=> b.items_);
    if (a.node_ && b.node_) {
      if (a.node_ == b.node_ && a.start_ == b.start_) return R(std::strong_ordering::equal);
      detail::endlessList("LazyList compare");
    }
    auto ia = a.begin();
    auto ib = b.begin();
    for (;; ++ia, ++ib) {
      if (ia == std::default_sentinel) return ib == std::default_sentinel ? R(std::strong_ordering::equal) : R(std::strong_ordering::less);
      if (ib == std::default_sentinel) return R(std::strong_ordering::greater);
      if (auto c = *ia <=> *ib; c != 0) return R(c);
    }
  }

 private:
  template <class Next>
  static LazyList pulling(Next next) {
    return LazyList(makeCounted<detail::PullNode<A, Next>>(std::move(next)), 0);
  }
  LazyList(Ref<detail::EndlessNode<A>> node, std::size_t start) : node_(std::move(node)), start_(start) {}

  std::vector<A> items_;
  Ref<detail::EndlessNode<A>> node_;
  std::size_t start_ = 0;
};

// f of each element: a finite list's at once, an endless one's when its position is first read
// (a repetition's once, for all positions).
template <class F, class A>
[[nodiscard]] auto mapLazyList(F f, const LazyList<A>& xs) {
  using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
  if (const A* x = xs.repeated()) return LazyList<B>::repeat(f(*x));
  if (!xs.endless()) {
    std::vector<B> out;
    out.reserve(xs.vector().size());
    for (const A& x : xs.vector()) out.push_back(f(x));
    return LazyList<B>(std::move(out));
  }
  return LazyList<B>::generate([f = std::move(f), xs](std::size_t i) { return f(xs[i]); });
}

struct LazyListK {
  template <class A>
  using of = LazyList<A>;
};
template <class A>
struct KindOf<LazyList<A>> {
  using type = LazyListK;
  using value = A;
};
template <>
struct Functor<LazyListK> {
  template <class F, class A>
  static auto fmap(F&& f, const LazyList<A>& xs) {
    return mapLazyList(std::forward<F>(f), xs);
  }
};

template <IsShow A>
struct Show<LazyList<A>> {
  static void showsPrec(int, const LazyList<A>& xs, String& out) { showList<A>(xs.vector("show"), out); }
};

}  // namespace foundry::platform
