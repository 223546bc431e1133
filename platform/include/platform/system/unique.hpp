// platform/system/unique.hpp
//
// Identities: `Unique` (a value different from every other `newUnique` of the process) and
// `StableName<A>` (a name for an object that stays the same while the object lives, made from its
// address).
//
//   namespace platform = foundry::platform;
//   auto u = platform::newUnique(), v = platform::newUnique();
//   u == v;                                          // false
//   platform::String s = U"x";
//   platform::makeStableName(s) == platform::makeStableName(s);   // true
//
// Thread-safety: `newUnique` may be called from any thread.
#pragma once

#include <compare>
#include <cstdint>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

class Unique {
 public:
  friend constexpr bool operator==(Unique, Unique) = default;
  friend constexpr auto operator<=>(Unique, Unique) = default;
  [[nodiscard]] constexpr Int hash() const noexcept { return static_cast<Int>(n_); }

 private:
  explicit constexpr Unique(Word64 n) : n_(n) {}
  friend Unique newUnique();
  Word64 n_;
};
// A new unique value, greater than every earlier one.
[[nodiscard]] Unique newUnique();
[[nodiscard]] constexpr Int hashUnique(Unique u) noexcept { return u.hash(); }

template <class A>
class StableName {
 public:
  explicit StableName(const A* object) noexcept
      : address_(reinterpret_cast<std::uintptr_t>(object)) {}
  friend bool operator==(StableName, StableName) = default;
  [[nodiscard]] Int hash() const noexcept { return static_cast<Int>(address_ >> 4); }

 private:
  std::uintptr_t address_;
};
// The name of the object x refers to.
template <class A>
[[nodiscard]] StableName<A> makeStableName(const A& x) noexcept {
  return StableName<A>(&x);
}
template <class A>
[[nodiscard]] Int hashStableName(StableName<A> n) noexcept {
  return n.hash();
}

struct StableNameK {
  template <class A>
  using of = StableName<A>;
};
template <class A>
struct KindOf<StableName<A>> {
  using type = StableNameK;
  using value = A;
};

}  // namespace foundry::platform
