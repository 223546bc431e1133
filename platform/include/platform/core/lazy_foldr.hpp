// platform/core/lazy_foldr.hpp
//
// The right fold whose function takes the fold of the rest deferred: f(x1, f(x2, ... f(xn, z)))
// over the items a walk yields, f given the rest as a `Lazy<B>` that is computed only if f forces
// it. Every container's lazy right fold runs here.
//
//   namespace platform = foundry::platform;
//   struct Upto {
//     int n = 0;
//     std::optional<int> next() { return n < 4 ? std::optional<int>(n++) : std::nullopt; }
//   };
//   auto sum = [](int x, const platform::Lazy<int>& r) { return x + r.force(); };
//   platform::lazyFoldr(Upto{}, sum, 0);                             // 6
//   auto toOne = [](int x, const platform::Lazy<int>& r) { return x == 1 ? x : r.force(); };
//   platform::lazyFoldr(Upto{}, toOne, 0);                           // 1, the walk read up to 1
//
// The walk: `std::optional<Item> next()` gives the next item and moves past it, nothing at the
// end; a failure it raises is the failure of the rest that was reading (kept in it, raised on
// every force). A `next()` that raises leaves the walk where it was: called again, it gives the
// same item. So a walk changes its position only once what may wait or raise (a deferred
// value, an element made on demand) has given it the item: a walk over a range reads the
// element first, and steps its iterator past it at the next call.
// The fold keeps to it: an asynchronous exception or a forced unwind that `next()` raises ends
// the rest's computation, which stays unevaluated, and forced again it calls `next()` again on
// the same walk. (A fold cannot undo what a walk did before it raised, and a walk waiting in
// `next()` stays interruptible.) Items stay valid once the walk has moved on (an index, a pointer
// into what the walk holds alive, a copy). The fold keeps one walk and never copies it: a rest
// that reads the walk is made only once the items before it are read, and at most one such rest
// is unforced at a time, so the walk is exactly at that rest's position whenever it is forced.
//
// f is called once at every item the fold reaches, with the true fold of the rest, and never past
// the item where it stops forcing: the walk reads no further, so an endless walk ends there. A
// force of a rest nests inside the step that forced it, on a stack that grows
// (core/stack.hpp): a step forcing every rest takes a pending step per item, wherever the thread
// runs. The fold's state (the walk, f, z) lives while a rest or a running step holds it, and
// nesting takes no atomic operation on the thread that runs the fold (see `State`).
//
// A step that an interruption ended is called again at the same item, with the same rest, when
// its rest is forced again; later rests that its first run handed on may be forced meanwhile, so
// the walk may be anywhere by then. A step object whose call reads more of the walk than its item
// gives `runAgain(item, rest)`, which is called then instead.
//
// Thread-safety: a rest may be forced on any thread (`Lazy`); the walk is read by one force at a
// time. Failures of f and of the walk are kept in the deferred values, as any computation's are.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/detail/memo_failure.hpp>
#include <platform/core/lazy.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {

// Identifies the running thread by its address: a lazy right fold's state knows the thread that
// runs the fold.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local char lazyFoldrThread;
[[gnu::always_inline]] inline const void* thisFoldThread() noexcept { return &lazyFoldrThread; }

template <class B, class Walk, class Step>
class LazyFoldr {
 public:
  using Item = typename decltype(std::declval<Walk&>().next())::value_type;
  using Cell = Lazy<B>;

  // z nothing: the steps end the fold (the walk's last item's step never forces its rest, or
  // the walk is endless); reaching the end is then a fault of the caller.
  static B fold(Walk w, Step s, std::optional<B> z) {
    const State* st = makeCounted<State>(std::move(w), std::move(s), std::move(z)).leak();
    const Open open(st);
    return step(st);
  }

 private:
  // The fold's state lives while anything holds a unit of `units`: the fold's own frame, and a
  // ticket in each rest not yet computed or computing (so in every running step's rest, and in
  // a rest handed back and forced later or on another thread). While the fold runs, the thread
  // that runs it keeps a pool of units in the state (`pooled`, read and written by that thread
  // alone): a ticket taken or given back there moves a unit in or out of the pool, a plain
  // count; elsewhere, or once the fold has returned, it changes `units`. So nesting costs no
  // atomic operation, and the state is freed when the last unit is dropped, wherever that is.
  static constexpr std::intptr_t kPool = std::intptr_t{1} << 40;
  struct State : Counted {
    State(Walk w, Step s, std::optional<B> e)
        : walk(std::move(w)), step(std::move(s)), z(std::move(e)) {}
    mutable Walk walk;
    mutable Step step;
    std::optional<B> z;
    mutable std::atomic<std::intptr_t> units{kPool + 1};  // the pool's and the fold frame's
    const void* const owner = thisFoldThread();
    mutable std::intptr_t pooled = kPool;  // the owner's, while `open`
    mutable bool open = true;
  };
  static void drop(const State* s, std::intptr_t n) noexcept {
    if (s->units.fetch_sub(n, std::memory_order_acq_rel) == n) s->release();
  }
  // The fold's own frame: its unit, and the pool's, dropped as it returns.
  struct Open {
    const State* s;
    explicit Open(const State* st) noexcept : s(st) {}
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
    ~Open() {
      s->open = false;
      drop(s, s->pooled + 1);
    }
  };
  // A rest's unit, taken as the rest is made and given back as its computation is dropped.
  static void take(const State* s) noexcept {
    if (s->owner == thisFoldThread() && s->open && s->pooled > 0) {
      --s->pooled;
    } else {
      // Taken by a holder of a unit (the computation making the rest), as a shared count is
      // copied: the drop that frees the state orders the rest.
      s->units.fetch_add(1, std::memory_order_relaxed);
    }
  }
  static void give(const State* s) noexcept {
    if (s->owner == thisFoldThread() && s->open) {
      ++s->pooled;
    } else {
      drop(s, 1);
    }
  }

  static const B& end(const State& s) {
    if (!s.z)
      FOUNDRY_UNREACHABLE("a lazy right fold without an end value reached the end of its walk");
    return *s.z;
  }
  // The fold from the walk's position, computed when forced (on the growing stack, as every
  // deferred value's computation): the next item, and the step at it with the rest after it. The
  // computation holds the rest's unit while it runs; the deferred value drops it after. An
  // interruption (an asynchronous exception, a forced unwind) that ends the computation leaves
  // the value unevaluated and its computation kept, to be run again: one inside `next()` has
  // read nothing (the walk is where it was), so the next run reads the walk again; one inside
  // the step comes after the walk has moved past the item, so the computation keeps what it read
  // (the item, the rest it made) and the next run steps at the same item with the same rest.
  class Rest {
   public:
    explicit Rest(const State* s) noexcept : bits_(reinterpret_cast<std::uintptr_t>(s)) { take(s); }
    Rest(Rest&& o) noexcept : bits_(std::exchange(o.bits_, 0)) {}
    Rest& operator=(Rest&&) = delete;
    ~Rest() {
      if (bits_ & kResumed) {
        delete resumed();
      } else if (bits_ != 0) {
        give(state());
      }
    }
    B operator()() {
      if (bits_ & (kResumed | kLost)) [[unlikely]]
        return again();
      const State* s = state();
      std::optional<Item> it = s->walk.next();
      if (!it) return end(*s);
      Cell rest(Rest{s});
      try {
        return s->step(*it, rest);
      } catch (...) {
        if (failurePassesOn()) keep(std::move(*it), std::move(rest));
        throw;
      }
    }

   private:
    // What an interrupted computation had read; it holds the rest's unit from then on, given
    // back after the item and the rest are gone.
    struct Unit {
      const State* s;
      explicit Unit(const State* st) noexcept : s(st) {}
      Unit(const Unit&) = delete;
      Unit& operator=(const Unit&) = delete;
      ~Unit() { give(s); }
    };
    struct Resumed {
      Resumed(const State* st, Item&& i, Cell&& r)
          : unit(st), item(std::move(i)), rest(std::move(r)) {}
      Unit unit;
      Item item;
      Cell rest;
    };
    static constexpr std::uintptr_t kResumed = 1, kLost = 2;
    [[nodiscard]] const State* state() const noexcept {
      return reinterpret_cast<const State*>(bits_ & ~(kResumed | kLost));
    }
    [[nodiscard]] Resumed* resumed() const noexcept {
      return reinterpret_cast<Resumed*>(bits_ & ~kResumed);
    }
    void keep(Item&& item, Cell&& rest) noexcept {
      try {
        bits_ = reinterpret_cast<std::uintptr_t>(
                    new Resumed(state(), std::move(item), std::move(rest))) |
                kResumed;
      } catch (...) {
        bits_ |= kLost;  // computed again, it raises the failure that lost them
      }
    }
    [[gnu::noinline]] B again() {
      if (bits_ & kLost) throw std::bad_alloc();
      Resumed& r = *resumed();
      Step& step = r.unit.s->step;
      if constexpr (requires { step.runAgain(r.item, r.rest); }) {
        return step.runAgain(r.item, r.rest);
      } else {
        return step(r.item, r.rest);
      }
    }
    std::uintptr_t bits_;  // the state, or what an interrupted run read (kResumed)
  };
  // One item, the rest deferred: the fold's first step, in the fold's own frame.
  static B step(const State* s) {
    std::optional<Item> it = s->walk.next();
    if (!it) return end(*s);
    return s->step(*it, Cell(Rest{s}));
  }
};

}  // namespace detail

// The walk over the positions 0 to n - 1 (without n, endless): an indexed container's fold reads
// its element at the position in its step.
struct IndexWalk {
  std::size_t n = static_cast<std::size_t>(-1);
  std::size_t i = 0;
  std::optional<std::size_t> next() {
    if (i >= n) return std::nullopt;
    return i++;
  }
};

// f(x1, f(x2, ... f(xn, z))) over the items `walk.next()` yields, f(item, rest) given the fold
// of the later items as a `Lazy<B>` (see above).
template <class B, class Walk, class Step>
[[nodiscard]] B lazyFoldr(Walk walk, Step step, B z) {
  return detail::LazyFoldr<B, Walk, Step>::fold(std::move(walk), std::move(step),
                                                std::optional<B>(std::move(z)));
}
// The same for a fold whose steps end it: the step at the walk's last item never forces its
// rest, or the walk is endless (a right fold over a non-empty structure whose last element has
// a step of its own).
template <class B, class Walk, class Step>
[[nodiscard]] B lazyFoldrToEnd(Walk walk, Step step) {
  return detail::LazyFoldr<B, Walk, Step>::fold(std::move(walk), std::move(step), std::nullopt);
}

}  // namespace foundry::platform
