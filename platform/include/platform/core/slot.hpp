// platform/core/slot.hpp
//
// `Slot<A>`: the value of a container entry, held either evaluated (an A) or deferred (a
// `Lazy<A>`, computed when first examined). The ordered and hash maps keep their values in slots,
// so that a mapping or a combination of maps can defer each new value without deferring the
// container's shape.
//
//   namespace platform = foundry::platform;
//   platform::Slot<int> a(3);                                   // evaluated
//   auto b = platform::Slot<int>::defer([] { return 6 * 7; });  // nothing computed yet
//   b.isEvaluated();                                            // false
//   b.get();                                                    // 42, computed now
//
// Thread-safety: a slot is immutable; a deferred one is computed once, by whichever thread
// examines it first (as `Lazy`).
#pragma once

#include <utility>
#include <variant>

#include <platform/core/lazy.hpp>

namespace foundry::platform {

template <class A>
class Slot {
 public:
  using value_type = A;

  Slot(A a) : v_(std::in_place_index<0>, std::move(a)) {}  // NOLINT: a value is a slot
  // A slot holding the deferred value l.
  [[nodiscard]] static Slot deferred(Lazy<A> l) { return Slot(std::move(l)); }
  // A slot whose value thunk() computes when it is first examined.
  template <class F>
  [[nodiscard]] static Slot defer(F thunk) {
    return Slot(Lazy<A>(std::move(thunk)));
  }

  // The value, computed now if it is deferred and not yet computed; a deferred computation's
  // failure is raised on every examination.
  [[nodiscard]] const A& get() const {
    if (const A* a = std::get_if<0>(&v_)) return *a;
    return std::get_if<1>(&v_)->force();
  }
  // Whether the value is computed (evaluated from the start, or deferred and already forced).
  [[nodiscard]] bool isEvaluated() const {
    if (v_.index() == 0) return true;
    return std::get_if<1>(&v_)->isEvaluated();
  }
  // Whether the value is at hand: evaluated from the start, or deferred and computed without
  // failure (examining it then runs nothing and raises nothing).
  [[nodiscard]] bool hasValue() const {
    if (v_.index() == 0) return true;
    return std::get_if<1>(&v_)->hasValue();
  }
  // The value as a deferred value (a ready one when it is evaluated); nothing is computed.
  [[nodiscard]] Lazy<A> toLazy() const {
    if (const A* a = std::get_if<0>(&v_)) return Lazy<A>::ready(*a);
    return *std::get_if<1>(&v_);
  }

 private:
  explicit Slot(Lazy<A> l) : v_(std::in_place_index<1>, std::move(l)) {}
  std::variant<A, Lazy<A>> v_;
};

}  // namespace foundry::platform
