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
// every force). Items stay valid once the walk has moved on (an index, a pointer into what the
// walk holds alive, a copy). The fold keeps one walk and never copies it: a rest that reads the
// walk is made only once the items before it are read, and at most one such rest is unforced at
// a time, so the walk is exactly at that rest's position whenever it is forced.
//
// f is called once at every item the fold reaches, with the true fold of the rest, and never past
// the item where it stops forcing: the walk reads no further, so an endless walk ends there. A
// force of a rest nests inside the step that forced it, on a stack that grows
// (core/stack.hpp): a step forcing every rest takes a pending step per item, wherever the thread
// runs. The fold's state (the walk, f, z) lives while a rest or a running step holds it.
//
// Thread-safety: a rest may be forced on any thread (`Lazy`); the walk is read by one force at a
// time. Failures of f and of the walk are kept in the deferred values, as any computation's are.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/stack.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {

template <class B, class Walk, class Step>
class LazyFoldr {
 public:
  using Item = typename decltype(std::declval<Walk&>().next())::value_type;
  using Cell = Lazy<B>;

  // z nothing: the steps end the fold (the walk's last item's step never forces its rest, or
  // the walk is endless); reaching the end is then a fault of the caller.
  static B fold(Walk w, Step s, std::optional<B> z) {
    const StateRef st = makeCounted<State>(std::move(w), std::move(s), std::move(z));
    return step(st);
  }

 private:
  struct State : Counted {
    State(Walk w, Step s, std::optional<B> e)
        : walk(std::move(w)), step(std::move(s)), z(std::move(e)) {}
    mutable Walk walk;
    mutable Step step;
    std::optional<B> z;
  };
  using StateRef = Ref<State>;

  static const B& end(const State& s) {
    if (!s.z)
      FOUNDRY_UNREACHABLE("a lazy right fold without an end value reached the end of its walk");
    return *s.z;
  }
  // The fold from the walk's position, computed when forced. Its computation holds a reference
  // to the state for as long as it runs, and hands a reference of its own to the rest it makes.
  static Cell restAt(const StateRef& s) {
    return Cell([s]() -> B { return growStack([&s]() -> B { return step(s); }); });
  }
  // One item, the rest deferred.
  static B step(const StateRef& s) {
    const State& st = *s;
    std::optional<Item> it = st.walk.next();
    if (!it) return end(st);
    return st.step(*it, restAt(s));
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
