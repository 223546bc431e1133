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
// and the next reader of the position makes it. A producer runs on the growing stack
// (core/stack.hpp), so lists made from one another nest as deeply as they are chained, on any
// thread; its list lives while it runs and while the element is handed back, even when the
// producer drops the last handle to it.
//
// `Functor` (tag `LazyListK`) is `mapLazyList`.
//
// Thread-safety: values may be shared and read from any thread. An endless list's producer is
// called by one thread at a time, one position after another; a read of an element already made
// takes no lock and writes nothing shared. A reader of a position not made yet while another
// thread makes positions waits for it, and that wait is an interruptible point: an asynchronous
// exception thrown to the reader (unless it is masked uninterruptibly) ends the wait and leaves
// the list to the producing thread, which makes the positions asked for.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ranges>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/detail/deferred_wait.hpp>
#include <platform/core/detail/memo_cell.hpp>
#include <platform/core/detail/memo_failure.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/core/stack.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {
// Raises ErrorCall "<what>: endless list".
[[noreturn]] void endlessList(std::string_view what);
// Raises ErrorCall "LazyList.endlessFrom: the list ended".
[[noreturn]] void endlessListEnded();
// Raises ErrorCall "LazyList: an element depends on itself".
[[noreturn]] void endlessListLoop();

// The count of an endless list's made elements and the producing role, shared by every kind of
// element (lazylist.cpp holds the waits). The thread that holds the role (`role`: its running
// word, core/detail/deferred_wait.hpp) calls the producer and publishes each element by a release
// store of `made`; it goes on while any reader has asked for a later position (`wanted`), for at
// most `kAhead` positions past its own (so that a far request of another reader, perhaps one
// interrupted since, never holds a read of an early position up for long: the asker takes the
// role over for the rest). Once
// done it keeps the role lightly (its running word, marked): it takes it back at once for its
// next position, and another reader takes it only after a moment, so that readers following one
// another through the list hand no role over at each element. A reader of a position not made yet
// asks for it, spins a moment and then sleeps on `progress` (an interruptible point), which the
// producing thread moves on only while some thread waits: when a sleeper's position is made (the
// least such position is `awaited`) and when it gives the role up.
struct EndlessProgress {
  static constexpr std::uint32_t kFree = 0, kFailed = 2;
  // How many positions past its own a holder makes for other readers before it leaves the rest
  // to them.
  static constexpr std::size_t kAhead = 256;
  static_assert(kFailed < kLeastRunningWord);

  // A running word that its thread keeps lightly.
  static constexpr std::uint32_t light(std::uint32_t running) noexcept { return running | 1; }
  static constexpr bool isLight(std::uint32_t r) noexcept { return (r & 1) != 0; }

  // How a wait ended.
  enum class Waited {
    kChanged,  // position i is made, or the role changed hands
    kSlept,    // it slept: the caller looks again
    kLeft,     // a light hold stayed so for the whole moment: its thread has stopped reading
  };
  // Waits while position i is not made and `holder` holds the role. For a thread producing: spins
  // a moment first when `spin`, then sleeps once (an interruptible point: an asynchronous
  // exception leaves the list as it was); for a light hold: spins a moment only.
  Waited await(std::size_t i, std::uint32_t holder, bool spin);
  // Asks for the positions below count. A request hands nothing over (the asker reads what it
  // asked for through `made`), so it needs no order; a holder that gives the role up looks at it
  // past the fences that pair with a sleeper's (`wakeAsked`).
  void announce(std::size_t count) noexcept {
    std::size_t w = wanted.load(std::memory_order_relaxed);
    while (w < count && !wanted.compare_exchange_weak(w, count, std::memory_order_relaxed)) {
    }
  }
  // The producing thread, after its release store of `made` = n: wakes the sleepers whose
  // positions are made, if any thread waits anywhere.
  [[gnu::always_inline]] void madeOne(std::size_t n) noexcept {
    if (waitersAfterStore()) [[unlikely]]
      wakeMade(n);
  }
  // The producing thread gives the role up (kFree, or kFailed once the failure is kept), waking
  // every sleeper.
  void leave(std::uint32_t outcome) noexcept {
    role.store(outcome, std::memory_order_release);
    if (waitersAfterStore()) [[unlikely]]
      wakeAll();
  }
  // The producing thread keeps the role lightly, having made the first n elements: it wakes the
  // sleepers only if one asked for a later position after its last look (the others' positions
  // are made, and they were woken as they were).
  void leaveLightly(std::uint32_t running, std::size_t n) noexcept {
    role.store(light(running), std::memory_order_release);
    if (waitersAfterStore()) [[unlikely]]
      wakeAsked(n);
  }
  void wakeMade(std::size_t n) noexcept;
  void wakeAsked(std::size_t n) noexcept;
  void wakeAll() noexcept;

  std::atomic<std::size_t> made{0};
  std::atomic<std::size_t> wanted{0};
  std::atomic<std::size_t> awaited{~std::size_t{0}};
  std::atomic<std::uint32_t> role{kFree};
  std::atomic<std::uint32_t> progress{0};
};

// What this thread last saw of an endless list: the list's serial and its count of made elements
// then. Reading a position below that count touches nothing that the producing thread writes.
struct EndlessSeen {
  std::uint64_t serial = 0;
  std::size_t made = 0;
};
[[gnu::tls_model("initial-exec")]] extern constinit thread_local EndlessSeen endlessSeen;
// A number no other endless list of the process has had (never 0).
[[nodiscard]] std::uint64_t newEndlessSerial() noexcept;

// The elements of an endless list, by position: a repetition's one value, or the elements a
// producer made, kept in blocks of doubling size (block k holds 16 << k elements) so that a kept
// element never moves. A read of a made element reads the blocks alone once this thread has seen
// it made; they stand apart from the node's count, which the producing thread changes at every call
// of the producer (`Computing`), from the count of made elements and the role, and from the
// producer's own state. A reader that waits for a position touches only the counts and the role.
template <class A>
struct EndlessNode : Counted {
  const A& at(std::size_t i) const {
    const EndlessSeen& seen = endlessSeen;
    if (seen.serial == serial && i < seen.made) [[likely]]
      return *slot(i);
    return atFresh(i);
  }
  // The one value at every position, for a repetition.
  [[nodiscard]] virtual const A* repeated() const noexcept { return nullptr; }

 protected:
  static constexpr std::size_t kFirst = 16;
  // Blocks whose addresses the node holds itself; those of the later ones are in `far`.
  static constexpr std::size_t kNear = 6;
  // Block 47 alone would hold 2^51 elements: more than any address space.
  static constexpr std::size_t kBlocks = 48;

  // A node of the elements a producer makes (serial: newEndlessSerial()), or of a repetition (0).
  explicit EndlessNode(std::uint64_t s) noexcept : serial(s) {}
  // The last handle's count (its acquire) orders the work of every thread that made elements or
  // added blocks before this, so what it wrote is read here with no order of its own.
  ~EndlessNode() override {
    const std::size_t n = progress.made.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < n; ++i) slot(i)->~A();
    std::atomic<A*>* rest = far.load(std::memory_order_relaxed);
    for (std::size_t k = 0; k < kBlocks; ++k) {
      A* b = k < kNear ? near[k].load(std::memory_order_relaxed)
                       : rest == nullptr ? nullptr : rest[k - kNear].load(std::memory_order_relaxed);
      if (b == nullptr) break;
      ::operator delete(static_cast<void*>(b), std::align_val_t(alignof(A)));
    }
    delete[] rest;
  }

  // Makes the positions up to i, and on while a reader has asked for a later one, once this thread
  // has taken the role; gives the element back.
  virtual const A& produce(std::size_t i) const = 0;

  // The failure being handled ended the producer's call: an interruption leaves the position
  // unmade for the next reader; any other failure is kept, for this position and every later one
  // (true).
  [[gnu::noinline]] bool fail() const noexcept {
    if (detail::failurePassesOn()) {
      progress.leave(EndlessProgress::kFree);
      return false;
    }
    failure = std::current_exception();
    progress.leave(EndlessProgress::kFailed);
    return true;
  }
  // Element i, this thread having seen the first n elements made.
  const A& seenUpTo(std::size_t n, std::size_t i) const {
    endlessSeen = {serial, n};
    return *slot(i);
  }
  // The producing thread's last step: it keeps the role lightly, having made the first n elements.
  const A& madeUpTo(std::size_t n, std::size_t i) const {
    progress.leaveLightly(detail::runningWord(), n);
    return seenUpTo(n, i);
  }

  static std::pair<std::size_t, std::size_t> locate(std::size_t i) noexcept {
    std::size_t q = i / kFirst + 1;
    std::size_t k = static_cast<std::size_t>(std::bit_width(q)) - 1;
    return {k, i - kFirst * ((std::size_t{1} << k) - 1)};
  }
  std::atomic<A*>& block(std::size_t k) const noexcept {
    return k < kNear ? near[k] : far.load(std::memory_order_relaxed)[k - kNear];
  }
  A* slot(std::size_t i) const noexcept {
    auto [k, j] = locate(i);
    return block(k).load(std::memory_order_relaxed) + j;
  }
  // The place of element i, its block allocated when i is the block's first; by the thread that
  // makes it. (The release store of the count of made elements publishes the addresses.)
  // A producer interrupted at a block's first element leaves the block made: it is taken again.
  A* room(std::size_t i) const {
    auto [k, j] = locate(i);
    if (j != 0) return block(k).load(std::memory_order_relaxed) + j;
    if (k >= kBlocks) throw std::bad_alloc();
    if (k == kNear && far.load(std::memory_order_relaxed) == nullptr)
      far.store(new std::atomic<A*>[kBlocks - kNear](), std::memory_order_relaxed);
    if (A* ready = block(k).load(std::memory_order_relaxed)) return ready;
    A* b = static_cast<A*>(::operator new(sizeof(A) * (kFirst << k), std::align_val_t(alignof(A))));
    block(k).store(b, std::memory_order_relaxed);
    return b;
  }

  mutable EndlessProgress progress;
  mutable std::exception_ptr failure;

 private:
  // Element i, which this thread has not seen made.
  const A& atFresh(std::size_t i) const {
    if (serial == 0) return *repeated();
    const std::size_t m = progress.made.load(std::memory_order_acquire);
    if (i < m) [[likely]] {
      endlessSeen = {serial, m};
      return *slot(i);
    }
    return atSlow(i);
  }

  // Position i is not made (as far as this thread saw): made by this thread once it holds the
  // role, else waited for.
  [[gnu::noinline]] const A& atSlow(std::size_t i) const {
    EndlessProgress& p = progress;
    bool spin = true;
    for (;;) {
      const std::size_t m = p.made.load(std::memory_order_acquire);
      if (i < m) {
        endlessSeen = {serial, m};
        return *slot(i);
      }
      std::uint32_t r = p.role.load(std::memory_order_acquire);
      if (r == EndlessProgress::kFailed) {
        // The failing position is the first not made; those before it stand.
        if (i < p.made.load(std::memory_order_acquire)) continue;
        std::rethrow_exception(failure);
      }
      const std::uint32_t mine = detail::runningWord();
      // A producer asking its own list for its own position or a later one would wait for itself.
      if (r == mine) detail::endlessListLoop();
      if (r != EndlessProgress::kFree && r != EndlessProgress::light(mine)) {
        p.announce(i + 1);
        switch (p.await(i, r, spin)) {
          case EndlessProgress::Waited::kChanged:
            continue;
          case EndlessProgress::Waited::kSlept:
            spin = false;
            continue;
          case EndlessProgress::Waited::kLeft:
            break;  // taken over below
        }
      }
      if (p.role.compare_exchange_strong(r, mine, std::memory_order_acquire, std::memory_order_relaxed))
        return produce(i);
    }
  }

  // Keeps the blocks off the cache line of the count and the role (nodes are 16-byte aligned).
  [[maybe_unused]] char apart_[48] = {};

 protected:
  // Read by every reader; written once, or when a block is added.
  const std::uint64_t serial;
  mutable std::atomic<A*> near[kNear] = {};
  mutable std::atomic<std::atomic<A*>*> far{nullptr};
};

template <class A>
struct RepeatNode : EndlessNode<A> {
  explicit RepeatNode(A v) : EndlessNode<A>(0), x(std::move(v)) {}
  const A* repeated() const noexcept override { return &x; }
  const A& produce(std::size_t) const override { return x; }
  A x;
};

// Elements made by next(), one call per position in order. A call of next() that an asynchronous
// exception or a forced unwind ends makes no element and must leave next() to make the same
// position again.
//
// next() runs on the growing stack, and the node lives while it runs and while the element is
// handed back (`Computing`), whatever the producer drops.
template <class A, class Next>
struct PullNode : EndlessNode<A> {
  explicit PullNode(Next n) : EndlessNode<A>(newEndlessSerial()), next(std::move(n)) {}

 private:
  const A& produce(std::size_t i) const override {
    EndlessProgress& p = this->progress;
    // The list lives until the element is handed back, whatever the producer drops.
    const detail::Computing held(*this);
    // Positions past i are made for the readers that asked for them only by a thread computing
    // nothing else: inside another computation this thread holds that one's claim, which a later
    // position's producer may read (lists that feed each other) and would take for a cycle.
    const bool ahead = detail::computations.depth == 1;
    std::size_t n = p.made.load(std::memory_order_relaxed);
    while (n <= i ||
           (ahead && n < p.wanted.load(std::memory_order_relaxed) && n <= i + EndlessProgress::kAhead)) {
      // Past i, what goes wrong is the later positions' and leaves this read its element: no room
      // leaves them unmade, a failure of the producer's own is kept for them; an interruption is
      // this thread's, and passes on.
      A* place;
      try {
        place = this->room(n);
      } catch (...) {
        p.leave(EndlessProgress::kFree);
        if (n > i) return this->seenUpTo(n, i);
        throw;
      }
      try {
        // A producer that reads another list nests here: on the growing stack, so that lists made
        // from one another fit any thread however long their chain.
        growStack([&] { new (place) A(next()); });
      } catch (...) {
        if (this->fail() && n > i) return this->seenUpTo(n, i);
        throw;
      }
      p.made.store(++n, std::memory_order_release);
      p.madeOne(n);
    }
    return this->madeUpTo(n, i);
  }

  // Keeps the producer's state, which it changes for every element, off the blocks' cache line.
  [[maybe_unused]] char apart_[48] = {};
  mutable Next next;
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
