// platform/data/vector.hpp
//
// Boxed vectors: `Vector<A>` (immutable) and `MVector<S, A>` (mutable, of the state thread with
// tag S; `IOVector<A>` is the I/O thread's). A vector is a view of a block of element slots: the
// block, the position of its first element and its length, so slicing shares the block. A slot
// holds an evaluated element, a deferred one (a `Lazy<A>`, or a position of a block made by
// `generate`, computed by the block's generator when first examined), or nothing yet (a mutable
// vector's fresh slot, which raises ErrorCall "uninitialised vector element" when read). Reading
// an evaluated slot costs one load and a test beside the element's own read.
//
//   namespace platform = foundry::platform;
//   using V = platform::Vector<int>;
//   V v = V::fromList({1, 2, 3});
//   v[1];                                            // 2
//   v.slice(1, 2).toList();                          // {2, 3}; shares v's block
//   auto sq = V::generate(4, [](platform::Int i) { return int(i * i); });   // nothing computed
//   sq[3];                                           // 9: only element 3 computed
//   auto m = v.thaw<platform::RealWorld>();          // a mutable copy
//   m.write(0, 7);                                   // v unchanged
//   m.unsafeFreeze().toList();                       // {7, 2, 3}
//
// Positions are `Int`s from 0. The checked reads (`at`, `slice`, `MVector::read`, `write`) raise
// ErrorCall "index out of bounds (i,n)" (the position and the length) for a position outside the
// vector; `operator[]` and the `unsafe` forms take positions the caller has checked.
//
// A generator that reads the element it is computing (directly or through other deferred values)
// would wait for itself: that read raises ErrorCall "Vector: an element depends on itself"
// instead, and unless the generator catches it, it is the element's failure. An asynchronous
// exception or a forced unwind that ends the generator's call is no element's failure: it passes
// on to that thread, and the element stays deferred, computed again by the next examination.
//
// A generator's call runs on the growing stack (core/stack.hpp): elements that read one another
// nest as deep as they are chained, on any thread. The block lives while an element is computed
// and the reference a read gives back stays valid, even when the generator (or another thread
// meanwhile) drops the last handle to the vector: the element is then kept for the reader as a
// deferred value is (`detail::Computing`, core/detail/memo_cell.hpp).
//
// Thread-safety: a `Vector` is immutable and may be read from any thread; a deferred element is
// computed once, by the first thread that examines it (the others wait for it, at an
// interruptible point: an asynchronous exception thrown to a waiter, unless it is masked
// uninterruptibly, ends its wait and leaves the element to the computing thread). An `MVector` is
// used by the computation that holds it; nothing here locks.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/st.hpp>
#include <platform/core/base.hpp>
#include <platform/core/detail/deferred_wait.hpp>
#include <platform/core/detail/memo_cell.hpp>
#include <platform/core/detail/memo_failure.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/core/stack.hpp>
#include <platform/memory/counted.hpp>
#include <platform/memory/pool.hpp>
#include <platform/numeric/hashable.hpp>

namespace foundry::platform {

template <class A>
class Vector;
template <class S, class A>
class MVector;
template <class A>
using IOVector = MVector<RealWorld, A>;

// The failure of a vector position outside the vector: ErrorCall "index out of bounds (i,n)".
[[noreturn]] void vectorIndexError(Int i, Int n);
// The failure of reading a slot that was never written: ErrorCall "uninitialised vector element".
[[noreturn]] void uninitialisedVectorElement();
// The failure of a negative length: ErrorCall "negative vector length (n)".
[[noreturn]] void negativeVectorLength(Int n);

namespace detail::vec {

// What a block's deferred positions are computed by: the element at block position i.
template <class A>
struct Generator : Counted {
  virtual A at(Int i) const = 0;
};
template <class A, class G>
struct GeneratorOf : Generator<A> {
  explicit GeneratorOf(G g) : gen(std::move(g)) {}
  A at(Int i) const override { return gen(i); }
  G gen;
};

// And the running words of a slot being computed (core/detail/deferred_wait.hpp).
enum : std::uint32_t { kValue, kLazy, kPending, kFailed, kEmpty };
static_assert(kEmpty < detail::kLeastRunningWord, "a running word tells its slot's states apart");

// Raises ErrorCall "Vector: an element depends on itself".
[[noreturn]] void elementLoop();

// A generated block's computations hold it without counting (its first reads would pay two
// locked instructions each): a block whose last handle goes while some of its slots are being
// computed is kept, by the computations that were running then, until each has handed its value
// back (vector.cpp).
//
// Who claimed a block's slots (`Store::claimer`): nobody yet, one thread (its running word), or
// several threads.
inline constexpr std::uint32_t kSeveralClaimers = 1;
// Records another claimer of a block (out of line: a thread's first claim in the block).
void noteClaimer(std::atomic<std::uint32_t>& claimer, std::uint32_t running) noexcept;
// At the end of a generated block's life: true when some of its slots are being computed, and the
// computations running them now keep it (freed once the last has handed its value back, through
// `destroy` again with `released` set); false when the block may go now.
bool keepWhileComputed(const Counted& block, const std::uint32_t* states, Int n, std::uint32_t base,
                       bool* released) noexcept;
// Called by a computation of slot i of `block` once it has published its outcome, on the paths
// that some thread's wait, or a kept block, takes (out of line): when `block` is kept and this
// computation was running when it was dropped, it lets the block go, and gives a hold on it for
// its caller (when `forCaller`), to be given up once the value is read (`endComputation`); else
// null.
const Counted* checkIn(const Counted& block, Int i, std::uint32_t running, bool forCaller) noexcept;
// A slot's computation is one of the thread's computations (core/detail/memo_cell.hpp): it counts
// in their depth while it runs, and its end destroys the nodes kept for its own reads since
// `mark`, the list's head as it began. `endComputation` is that end, out of line, and then gives
// up the hold on its block that the computation may have been given (`checkIn`), keeping it for
// the caller.
void endComputation(const Counted* mark, const Counted* hold) noexcept;

// One element slot is a state word and a cell: the word tells which member of the cell it holds.
// A pending slot holds nothing until the block's generator has computed it, which the thread that
// moves the state from pending to running does by a compare-and-swap, publishing the outcome with
// a release store (pending again when that thread is interrupted: core/detail/memo_failure.hpp);
// every other reader waits for the outcome (core/detail/deferred_wait.hpp), and a read by the
// computation itself raises "Vector: an element depends on itself". A block keeps its state words
// apart from its cells: reads of an evaluated block touch its cells alone. A word holds its state
// exclusive-or the block's `base`, the state every slot starts in, so the block's words start
// zeroed (`calloc`) and a block built from values (base `kValue`) never writes them, nor does a
// generated block (base `kPending`) before its slots are read.
template <class A>
union Cell {
  Cell() {}
  ~Cell() {}
  A value;
  Lazy<A> lazy;
  std::exception_ptr failure;
};
static_assert(kValue == 0, "a zeroed state word of a block of base kValue holds an element");

// A counted block of n slots and, when some are pending, their generator. `plain` tells that every
// slot holds an evaluated element (a block built from elements, and written only with elements
// since), so that reading one needs no look at its state.
template <class A>
struct Store : Counted {
  // n slots, all in state `start` (the block's base), their cells holding nothing.
  Store(Int len, std::uint32_t start) : n(len), base(start), plain(false) { allocate(); }
  // n slots, cell i constructed in place by init(memory of cell i, i), which gives its state.
  template <class Init>
  Store(Int len, bool allValues, Init&& init) : n(len), base(kValue), plain(allValues) {
    if (!allocate()) return;
    auto count = static_cast<std::size_t>(len);
    std::size_t built = 0;
    try {
      for (; built < count; ++built) {
        std::uint32_t st = init(static_cast<void*>(cells + built), static_cast<Int>(built));
        if (st != kValue) state(static_cast<Int>(built)).store(st, std::memory_order_relaxed);  // base kValue
      }
    } catch (...) {
      destroySlots(built);
      throw;
    }
  }
  ~Store() override { destroySlots(static_cast<std::size_t>(n > 0 ? n : 0)); }
  // Allocates the words (zeroed: every slot in the base state) and the cells; false when n is 0.
  bool allocate() {
    if (n <= 0) return false;
    auto count = static_cast<std::size_t>(n);
    states = static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t)));
    if (states == nullptr) throw std::bad_alloc();
    try {
      cells = static_cast<Cell<A>*>(::operator new(count * sizeof(Cell<A>), std::align_val_t(alignof(Cell<A>))));
    } catch (...) {
      std::free(states);
      states = nullptr;
      throw;
    }
    return true;
  }
  Int n;
  std::uint32_t base;               // a word holds its slot's state exclusive-or base
  std::uint32_t* states = nullptr;  // used through `state(i)` only
  Cell<A>* cells = nullptr;
  mutable bool plain;
  // Whether some slot may hold a deferred value or a failure; when none does, a block of
  // trivially destructible elements is freed without a look at each slot.
  mutable std::atomic<bool> holdsOthers{false};
  mutable Ref<Generator<A>> gen;  // set once, before the block is shared
  // Who has claimed the block's slots: 0, a thread's running word, or `kSeveralClaimers`.
  mutable std::atomic<std::uint32_t> claimer{0};

  // The word of slot i, holding its state exclusive-or base (`word`, `stateOf`).
  [[nodiscard]] std::atomic_ref<std::uint32_t> state(Int i) const noexcept {
    return std::atomic_ref<std::uint32_t>(states[static_cast<std::size_t>(i)]);
  }
  [[nodiscard]] std::uint32_t word(std::uint32_t st) const noexcept { return st ^ base; }
  [[nodiscard]] std::uint32_t stateOf(Int i, std::memory_order mo) const noexcept { return state(i).load(mo) ^ base; }
  [[nodiscard]] Cell<A>& cell(Int i) const noexcept { return cells[static_cast<std::size_t>(i)]; }

  // An evaluated slot is read after one load of its word (none in a plain block).
  [[gnu::always_inline]] const A& read(Int i) const {
    if (plain) return cell(i).value;
    std::uint32_t w = state(i).load(std::memory_order_acquire);
    if (w == word(kValue)) [[likely]]
      return cell(i).value;
    return readSlow(i, w);
  }
  // Any other slot, its word w: the first read of a pending one claims it (a compare-and-swap)
  // and computes it here, the generator's call inside this one; the other cases are
  // `readOther`'s.
  [[gnu::noinline]] const A& readSlow(Int i, std::uint32_t w) const {
    if (w == word(kPending)) [[likely]] {
      const std::uint32_t running = detail::runningWord();
      if (state(i).compare_exchange_strong(w, word(running), std::memory_order_acquire)) [[likely]]
        return compute(i, running);
    }
    return readOther(i);
  }
  [[gnu::noinline]] const A& readOther(Int i) const;
  // Computes pending slot i, which the caller has moved to its running word, and publishes the
  // outcome. The generator runs on the growing stack, so that elements reading one another nest
  // as deep as they are chained.
  [[gnu::always_inline]] const A& compute(Int i, std::uint32_t running) const {
    if (claimer.load(std::memory_order_relaxed) != running) [[unlikely]]
      noteClaimer(claimer, running);
    Cell<A>& c = cell(i);
    Computations& cs = computations;
    const Counted* mark = cs.kept.head;
    ++cs.depth;
    try {
      if (stackHasRoom()) [[likely]]
        ::new (static_cast<void*>(&c.value)) A(gen->at(i));
      else
        computeOnSegment(i);
    } catch (...) {
      fail(i, running, mark);
      throw;
    }
    // `detail::publish`, its waiters' side out of line.
    const std::uint32_t* addr = states + i;
    switch (detail::storeOutcome(state(i), word(kValue))) {
      case detail::Stored::kAlone:
        --cs.depth;
        if (cs.kept.head != mark) [[unlikely]]
          endComputation(mark, nullptr);
        return c.value;
      case detail::Stored::kWaitersBefore:
        return exchangeValue(i, running, mark, c);
      case detail::Stored::kWaitersAfter:
        break;
    }
    return wake(addr, i, running, mark, c);
  }
  // The generator's call where the stack has no room left: on a segment (out of line, so that
  // what the switch needs takes no room in the frame of a level that had room).
  [[gnu::noinline]] void computeOnSegment(Int i) const {
    growStack([this, i] { ::new (static_cast<void*>(&cell(i).value)) A(gen->at(i)); });
  }
  // The waiters' side of the publication of slot i's value, whose cell is c. Past the publication
  // nothing reads the block but through a hold `checkIn` gives (a block let go meanwhile is not
  // the computation's to keep).
  [[gnu::noinline]] const A& exchangeValue(Int i, std::uint32_t running, const Counted* mark,
                                           const Cell<A>& c) const noexcept {
    detail::exchangeOutcome(state(i), states + i, word(kValue), word(detail::marked(running)));
    --computations.depth;
    endComputation(mark, checkIn(*this, i, running, true));
    return c.value;
  }
  [[gnu::noinline]] const A& wake(const std::uint32_t* addr, Int i, std::uint32_t running,
                                  const Counted* mark, const Cell<A>& c) const noexcept {
    detail::wakeWord(addr);
    --computations.depth;
    endComputation(mark, checkIn(*this, i, running, true));
    return c.value;
  }
  // Publishes the outcome of slot i's computation that the failure being handled ended (pending
  // again when it interrupted this thread; else the failure, kept), and ends the computation.
  [[gnu::noinline]] void fail(Int i, std::uint32_t running, const Counted* mark) const noexcept {
    if (detail::failurePassesOn()) {
      detail::publish(state(i), states + i, word(kPending), word(detail::marked(running)));
    } else {
      ::new (static_cast<void*>(&cell(i).failure)) std::exception_ptr(std::current_exception());
      holdsOthers.store(true, std::memory_order_relaxed);
      detail::publish(state(i), states + i, word(kFailed), word(detail::marked(running)));
    }
    --computations.depth;
    // The block is not read again on the way out.
    endComputation(mark, checkIn(*this, i, running, false));
  }
  [[nodiscard]] bool isEvaluated(Int i) const;
  // The slot as a deferred value (a ready one when it is evaluated), computing nothing.
  [[nodiscard]] Lazy<A> lazyAt(Int i) const;
  // Copies slot i of `from` into slot j of this (mutable, unshared) block, unevaluated.
  void copySlot(Int j, const Store& from, Int i) const;

  // Writes of the owner of a mutable block.
  void clearSlot(Int i) const noexcept {
    destroyCell(i);
    state(i).store(word(kEmpty), std::memory_order_relaxed);
  }
  void setValue(Int i, A a) const {
    A tmp(std::move(a));
    destroyCell(i);
    ::new (static_cast<void*>(&cell(i).value)) A(std::move(tmp));
    state(i).store(word(kValue), std::memory_order_release);
  }
  void setLazy(Int i, Lazy<A> l) const noexcept {
    holdsOthers.store(true, std::memory_order_relaxed);
    destroyCell(i);
    ::new (static_cast<void*>(&cell(i).lazy)) Lazy<A>(std::move(l));
    state(i).store(word(kLazy), std::memory_order_release);
  }

 private:
  // Ends the life of what cell i holds (its state left as it is).
  void destroyCell(Int i) const noexcept {
    switch (stateOf(i, std::memory_order_relaxed)) {
      case kValue:
        cell(i).value.~A();
        break;
      case kLazy:
        cell(i).lazy.~Lazy<A>();
        break;
      case kFailed:
        cell(i).failure.~exception_ptr();
        break;
      default:
        break;
    }
  }
  void destroySlots(std::size_t count) noexcept {
    if (cells == nullptr) return;
    if (!std::is_trivially_destructible_v<A> || holdsOthers.load(std::memory_order_relaxed))
      for (std::size_t k = 0; k < count; ++k) destroyCell(static_cast<Int>(k));
    ::operator delete(cells, std::align_val_t(alignof(Cell<A>)));
    std::free(states);
    cells = nullptr;
    states = nullptr;
  }
};

// n slots in the given state.
template <class A>
Ref<Store<A>> newStore(Int n, std::uint32_t state = kEmpty) {
  if (n < 0) negativeVectorLength(n);
  return makeCounted<Store<A>>(n, state);
}

// A block made by `generate`: the only kind whose slots are computed, so the only one a
// computation may be running in when its last handle goes.
template <class A>
struct GeneratedStore final : Store<A> {
  using Store<A>::Store;
  void destroy() const noexcept override {
    if (!released && mayBeComputed() &&
        keepWhileComputed(*this, this->states, this->n, this->base, &released))
      return;
    auto* self = const_cast<GeneratedStore*>(this);
    self->~GeneratedStore();
    detail::poolDeallocate(self, sizeof(GeneratedStore));
  }
  // False when no slot can be running: none was claimed, or only by this thread, which computes
  // nothing now.
  [[nodiscard]] bool mayBeComputed() const noexcept {
    std::uint32_t c = this->claimer.load(std::memory_order_relaxed);
    return c != 0 && (c != detail::ownRunningWord || computations.depth != 0);
  }
  mutable bool released = false;  // set once the computations that kept the block let it go
};

// n pending slots, computed by the generator set before the block is shared.
template <class A>
Ref<Store<A>> newGeneratedStore(Int n) {
  if (n < 0) negativeVectorLength(n);
  static_assert(alignof(GeneratedStore<A>) <= 16, "pool blocks are 16-byte aligned");
  void* mem = detail::poolAllocate(sizeof(GeneratedStore<A>));
  try {
    return Ref<Store<A>>::adopt(::new (mem) GeneratedStore<A>(n, kPending));
  } catch (...) {
    detail::poolDeallocate(mem, sizeof(GeneratedStore<A>));
    throw;
  }
}

template <class A>
const A& Store<A>::readOther(Int i) const {
  auto s = state(i);
  const std::uint32_t* addr = states + i;
  Cell<A>& c = cell(i);
  for (;;) {
    std::uint32_t w = s.load(std::memory_order_acquire);
    switch (w ^ base) {
      case kValue:
        return c.value;
      case kLazy:
        return c.lazy.force();
      case kFailed:
        std::rethrow_exception(c.failure);
      case kEmpty:
        uninitialisedVectorElement();
      case kPending: {
        const std::uint32_t running = detail::runningWord();
        if (!s.compare_exchange_strong(w, word(running), std::memory_order_acquire)) continue;
        return compute(i, running);
      }
      default: {  // running: computed by another thread, or by this one (it needs itself)
        const std::uint32_t running = w ^ base;
        if (detail::runningHere(running)) elementLoop();
        detail::awaitRunning(s, addr, word(detail::unmarked(running)), word(detail::marked(running)));
        continue;
      }
    }
  }
}

template <class A>
bool Store<A>::isEvaluated(Int i) const {
  if (plain) return true;
  std::uint32_t st = stateOf(i, std::memory_order_acquire);
  if (st == kLazy) return cell(i).lazy.isEvaluated();
  return st == kValue || st == kFailed;
}

template <class A>
Lazy<A> Store<A>::lazyAt(Int i) const {
  switch (plain ? std::uint32_t{kValue} : stateOf(i, std::memory_order_acquire)) {
    case kValue:
      return Lazy<A>::ready(cell(i).value);
    case kLazy:
      return cell(i).lazy;
    default: {
      Ref<Store> self = Ref<Store>::share(this);
      return Lazy<A>([self, i] { return self->read(i); });
    }
  }
}

template <class A>
void Store<A>::copySlot(Int j, const Store& from, Int i) const {
  switch (from.plain ? std::uint32_t{kValue} : from.stateOf(i, std::memory_order_acquire)) {
    case kValue:
      setValue(j, from.cell(i).value);
      return;
    case kEmpty:
      clearSlot(j);
      plain = false;
      return;
    default:
      setLazy(j, from.lazyAt(i));
      plain = false;
      return;
  }
}

// A new block of the n slots of `from` from position off, copied unevaluated.
template <class A>
Ref<Store<A>> copyOf(const Store<A>& from, Int off, Int n) {
  if (from.plain)
    return makeCounted<Store<A>>(n, true, [&from, off](void* p, Int i) {
      ::new (p) A(from.cell(off + i).value);
      return std::uint32_t{kValue};
    });
  auto s = newStore<A>(n);
  s->plain = true;
  for (Int i = 0; i < n; ++i) s->copySlot(i, from, off + i);
  return s;
}

}  // namespace detail::vec

template <class A>
class Vector {
 public:
  using value_type = A;

  // The empty vector.
  Vector() = default;
  [[nodiscard]] static Vector empty() { return Vector(); }
  [[nodiscard]] static Vector singleton(A x) { return fromList({std::move(x)}); }
  // The elements of the range, evaluated, in order.
  template <class R = std::initializer_list<A>>
  [[nodiscard]] static Vector fromList(const R& xs);
  [[nodiscard]] static Vector fromList(std::initializer_list<A> xs) {
    return fromList<std::initializer_list<A>>(xs);
  }
  // n elements, element i being g(i), each computed when first examined (g is kept until the
  // block dies). A negative n raises ErrorCall "negative vector length (n)".
  template <class G>
  [[nodiscard]] static Vector generate(Int n, G g);
  // n copies of x.
  [[nodiscard]] static Vector replicate(Int n, const A& x);

  [[nodiscard]] Int size() const noexcept { return len_; }
  [[nodiscard]] Int length() const noexcept { return len_; }
  [[nodiscard]] bool null() const noexcept { return len_ == 0; }
  // Element i, computed now if it is deferred (unchecked position).
  [[nodiscard]] const A& operator[](Int i) const { return store_->read(off_ + i); }
  [[nodiscard]] const A& unsafeIndex(Int i) const { return (*this)[i]; }
  // Element i; "index out of bounds (i,n)" outside the vector.
  [[nodiscard]] const A& at(Int i) const {
    if (i < 0 || i >= len_) vectorIndexError(i, len_);
    return (*this)[i];
  }
  // Element i, or nothing outside the vector (`!?`).
  [[nodiscard]] std::optional<A> atMaybe(Int i) const {
    if (i < 0 || i >= len_) return std::nullopt;
    return (*this)[i];
  }
  // Whether element i is computed (it may be deferred and not yet examined).
  [[nodiscard]] bool isEvaluated(Int i) const { return store_->isEvaluated(off_ + i); }
  // Element i as a deferred value, computing nothing.
  [[nodiscard]] Lazy<A> lazyAt(Int i) const { return store_->lazyAt(off_ + i); }

  // The n elements from position i, sharing this vector's block; "index out of bounds (i,n)"
  // when they are not all in the vector.
  [[nodiscard]] Vector slice(Int i, Int n) const {
    if (i < 0 || n < 0 || i > len_ || n > len_ - i) vectorIndexError(i + n, len_);
    return unsafeSlice(i, n);
  }
  [[nodiscard]] Vector unsafeSlice(Int i, Int n) const { return Vector(store_, off_ + i, n); }
  [[nodiscard]] Vector take(Int n) const { return unsafeSlice(0, n < 0 ? 0 : (n > len_ ? len_ : n)); }
  [[nodiscard]] Vector drop(Int n) const {
    Int k = n < 0 ? 0 : (n > len_ ? len_ : n);
    return unsafeSlice(k, len_ - k);
  }

  // The indexed right folds: f(0, x0, f(1, x1, ... f(n-1, x(n-1), z))). When f takes the
  // accumulator as a `Lazy<B>`, the fold of the rest is computed only if f forces it, the force
  // nesting on the growing stack (`lazyFoldr`); a function taking a plain B gets a loop from the
  // last element.
  // `ifoldrPrime` evaluates each accumulator (`whnf`) before it is passed on, starting from the
  // last element.
  template <class F, class B>
  [[nodiscard]] B ifoldr(F f, B z) const;
  template <class F, class B>
  [[nodiscard]] B ifoldrPrime(F f, B z) const;
  // The indexed left folds f(n-1, ... f(1, f(0, z, x0), x1) ..., x(n-1)), loops from the first
  // element; `ifoldlPrime` evaluates z and each accumulator (`whnf`).
  template <class F, class B>
  [[nodiscard]] B ifoldl(F f, B z) const;
  template <class F, class B>
  [[nodiscard]] B ifoldlPrime(F f, B z) const;

  // The elements in order (computed now).
  [[nodiscard]] std::vector<A> toList() const;
  // A mutable vector with a copy of the slots (deferred ones stay deferred).
  template <class S>
  [[nodiscard]] MVector<S, A> thaw() const;
  // A mutable vector over this vector's slots: its writes show through this vector.
  template <class S>
  [[nodiscard]] MVector<S, A> unsafeThaw() const;

  friend bool operator==(const Vector& a, const Vector& b)
    requires std::equality_comparable<A>
  {
    if (a.len_ != b.len_) return false;
    for (Int i = 0; i < a.len_; ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }
  // The lexicographic order.
  friend auto operator<=>(const Vector& a, const Vector& b)
    requires std::three_way_comparable<A>
  {
    Int n = a.len_ < b.len_ ? a.len_ : b.len_;
    for (Int i = 0; i < n; ++i)
      if (auto c = a[i] <=> b[i]; c != 0) return c;
    return a.len_ <=> b.len_;
  }

 private:
  template <class S2, class B>
  friend class MVector;
  Vector(Ref<detail::vec::Store<A>> s, Int off, Int len) : store_(std::move(s)), off_(off), len_(len) {}
  Ref<detail::vec::Store<A>> store_ = emptyStore();
  Int off_ = 0;
  Int len_ = 0;
  static Ref<detail::vec::Store<A>> emptyStore() {
    static const detail::vec::Store<A>* const none = detail::vec::newStore<A>(0).leak();
    return Ref<detail::vec::Store<A>>::unowned(none);
  }
};

template <class S, class A>
class MVector {
 public:
  using value_type = A;

  // n fresh slots, unset: reading one before it is written raises "uninitialised vector element".
  [[nodiscard]] static MVector unsafeNew(Int n) { return MVector(detail::vec::newStore<A>(n), 0, n); }
  // n slots holding x.
  [[nodiscard]] static MVector replicate(Int n, const A& x) {
    if (n < 0) negativeVectorLength(n);
    return MVector(makeCounted<detail::vec::Store<A>>(n, true, [&x](void* p, Int) {
      ::new (p) A(x);
      return std::uint32_t{detail::vec::kValue};
    }), 0, n);
  }

  [[nodiscard]] Int length() const noexcept { return len_; }
  [[nodiscard]] Int size() const noexcept { return len_; }
  // Checked reads and writes: "index out of bounds (i,n)" outside the vector.
  [[nodiscard]] const A& read(Int i) const {
    check(i);
    return unsafeRead(i);
  }
  void write(Int i, A x) const {
    check(i);
    unsafeWrite(i, std::move(x));
  }
  // Writes a deferred element, left unevaluated.
  void writeLazy(Int i, Lazy<A> x) const {
    check(i);
    unsafeWriteLazy(i, std::move(x));
  }
  template <class F>
  void modify(F f, Int i) const {
    check(i);
    unsafeWrite(i, f(unsafeRead(i)));
  }
  [[nodiscard]] const A& unsafeRead(Int i) const { return store_->read(off_ + i); }
  void unsafeWrite(Int i, A x) const { store_->setValue(off_ + i, std::move(x)); }
  void unsafeWriteLazy(Int i, Lazy<A> x) const {
    store_->plain = false;
    store_->setLazy(off_ + i, std::move(x));
  }
  [[nodiscard]] MVector slice(Int i, Int n) const {
    if (i < 0 || n < 0 || i > len_ || n > len_ - i) vectorIndexError(i + n, len_);
    return MVector(store_, off_ + i, n);
  }
  // A vector of n more slots holding these elements first (the rest unset); this vector is not
  // changed.
  [[nodiscard]] MVector grow(Int n) const {
    if (n < 0) negativeVectorLength(n);
    MVector g = unsafeNew(len_ + n);
    for (Int i = 0; i < len_; ++i) g.store_->copySlot(i, *store_, off_ + i);
    return g;
  }

  // An immutable vector with a copy of the slots.
  [[nodiscard]] Vector<A> freeze() const { return Vector<A>(detail::vec::copyOf(*store_, off_, len_), 0, len_); }
  // An immutable vector over the same slots; the caller writes this vector no more.
  [[nodiscard]] Vector<A> unsafeFreeze() const { return Vector<A>(store_, off_, len_); }

  // Two mutable vectors are equal when they are the same slots.
  friend bool operator==(const MVector& a, const MVector& b) noexcept {
    return a.store_ == b.store_ && a.off_ == b.off_ && a.len_ == b.len_;
  }

 private:
  template <class B>
  friend class Vector;
  MVector(Ref<detail::vec::Store<A>> s, Int off, Int len) : store_(std::move(s)), off_(off), len_(len) {}
  void check(Int i) const {
    if (i < 0 || i >= len_) vectorIndexError(i, len_);
  }
  Ref<detail::vec::Store<A>> store_;
  Int off_;
  Int len_;
};

struct VectorK {
  template <class A>
  using of = Vector<A>;
};
template <class A>
struct KindOf<Vector<A>> {
  using type = VectorK;
  using value = A;
};

// ---- Definitions ---------------------------------------------------------------------------------

template <class A>
template <class R>
Vector<A> Vector<A>::fromList(const R& xs) {
  if constexpr (std::ranges::random_access_range<const R&> && std::ranges::sized_range<const R&>) {
    auto n = static_cast<Int>(std::ranges::size(xs));
    auto first = std::ranges::begin(xs);
    return Vector(makeCounted<detail::vec::Store<A>>(n, true, [&first](void* p, Int i) {
      ::new (p) A(first[i]);
      return std::uint32_t{detail::vec::kValue};
    }),
                  0, n);
  } else {
    std::vector<A> tmp(std::begin(xs), std::end(xs));
    return fromList(tmp);
  }
}
template <class A>
template <class G>
Vector<A> Vector<A>::generate(Int n, G g) {
  auto s = detail::vec::newGeneratedStore<A>(n);
  s->gen = makeCounted<detail::vec::GeneratorOf<A, G>>(std::move(g));
  return Vector(std::move(s), 0, n);
}
template <class A>
Vector<A> Vector<A>::replicate(Int n, const A& x) {
  if (n < 0) negativeVectorLength(n);
  return Vector(makeCounted<detail::vec::Store<A>>(n, true, [&x](void* p, Int) {
      ::new (p) A(x);
      return std::uint32_t{detail::vec::kValue};
    }), 0, n);
}

template <class A>
template <class F, class B>
B Vector<A>::ifoldr(F f, B z) const {
  if constexpr (std::is_invocable_v<F&, Int, const A&, B>) {
    // Evaluated slots are read without looking at their state.
    if (store_->plain) {
      const auto* s = store_->cells + off_;
      for (Int i = len_; i-- > 0;) z = f(i, s[i].value, std::move(z));
      return z;
    }
    for (Int i = len_; i-- > 0;) z = f(i, (*this)[i], std::move(z));
    return z;
  } else {
    return lazyFoldr(
        IndexWalk{static_cast<std::size_t>(len_)},
        [v = *this, f = std::move(f)](std::size_t i, const Lazy<B>& rest) mutable {
          return f(static_cast<Int>(i), v[static_cast<Int>(i)], rest);
        },
        std::move(z));
  }
}
template <class A>
template <class F, class B>
B Vector<A>::ifoldrPrime(F f, B z) const {
  (void)whnf(z);
  for (Int i = len_; i-- > 0;) {
    z = f(i, (*this)[i], std::move(z));
    (void)whnf(z);
  }
  return z;
}
template <class A>
template <class F, class B>
B Vector<A>::ifoldl(F f, B z) const {
  if (store_->plain) {
    const auto* s = store_->cells + off_;
    for (Int i = 0; i < len_; ++i) z = f(i, std::move(z), s[i].value);
    return z;
  }
  for (Int i = 0; i < len_; ++i) z = f(i, std::move(z), (*this)[i]);
  return z;
}
template <class A>
template <class F, class B>
B Vector<A>::ifoldlPrime(F f, B z) const {
  (void)whnf(z);
  if (store_->plain) {
    const auto* s = store_->cells + off_;
    for (Int i = 0; i < len_; ++i) {
      z = f(i, std::move(z), s[i].value);
      (void)whnf(z);
    }
    return z;
  }
  for (Int i = 0; i < len_; ++i) {
    z = f(i, std::move(z), (*this)[i]);
    (void)whnf(z);
  }
  return z;
}

template <class A>
std::vector<A> Vector<A>::toList() const {
  std::vector<A> out;
  out.reserve(static_cast<std::size_t>(len_));
  for (Int i = 0; i < len_; ++i) out.push_back((*this)[i]);
  return out;
}
template <class A>
template <class S>
MVector<S, A> Vector<A>::thaw() const {
  return MVector<S, A>(detail::vec::copyOf(*store_, off_, len_), 0, len_);
}
template <class A>
template <class S>
MVector<S, A> Vector<A>::unsafeThaw() const {
  return MVector<S, A>(store_, off_, len_);
}

template <>
struct Functor<VectorK> {
  // f of each element, computed when that element is first examined.
  template <class F, class A>
  static auto fmap(F f, const Vector<A>& v) {
    using B = ResultOf<F, A>;
    return Vector<B>::generate(v.size(), [f = std::move(f), v](Int i) { return f(v[i]); });
  }
};
template <>
struct Foldable<VectorK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Vector<A>& v) {
    for (Int i = v.size(); i-- > 0;) z = f(v[i], std::move(z));
    return z;
  }
  template <class A>
  static std::vector<A> toList(const Vector<A>& v) {
    return v.toList();
  }
};
template <>
struct Traversable<VectorK> {
  template <class AK, class F, class A>
  static auto traverse(F f, const Vector<A>& v) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    auto acc = Applicative<AK>::pure(std::vector<B>{});
    for (Int i = 0; i < v.size(); ++i)
      acc = platform::liftA2(
          [](std::vector<B> bs, const B& b) {
            bs.push_back(b);
            return bs;
          },
          acc, f(v[i]));
    return Functor<AK>::fmap([](const std::vector<B>& bs) { return Vector<B>::fromList(bs); }, acc);
  }
};

// The list form "[x0,x1]".
template <IsShow A>
struct Show<Vector<A>> {
  static void showsPrec(int, const Vector<A>& v, String& out) { showList<A>(v.toList(), out); }
};
// The length, then each element.
template <IsHashable A>
struct Hashable<Vector<A>> {
  static Int hashWithSalt(Int salt, const Vector<A>& v) {
    Int h = Hashable<Int>::hashWithSalt(salt, v.size());
    for (Int i = 0; i < v.size(); ++i) h = Hashable<A>::hashWithSalt(h, v[i]);
    return h;
  }
  static Int hash(const Vector<A>& v) { return hashWithSalt(defaultSalt, v); }
};

}  // namespace foundry::platform
