// platform/core/base.hpp
//
// The platform's basic vocabulary: fixed-width numbers, characters and character strings, the unit,
// empty and ordering types, optional values and the two-sided `Either`.
//
//   namespace platform = foundry::platform;
//   using platform::Int, platform::String;
//   platform::Either<String, Int> e = platform::Right(Int{3});
//   e.isRight();            // true
//   e.fromRight();          // 3
//   platform::Maybe<Int> m = platform::Just(Int{4});   // std::optional<Int>
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace foundry::platform {

using Int = std::int64_t;
using Word = std::uint64_t;
using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Int64 = std::int64_t;
using Word8 = std::uint8_t;
using Word16 = std::uint16_t;
using Word32 = std::uint32_t;
using Word64 = std::uint64_t;
using Float = float;
using Double = double;

// A Unicode code point; surrogates are representable.
using Char = char32_t;
// A character string.
using String = std::u32string;

// The type with one value.
struct Unit {
  friend constexpr bool operator==(Unit, Unit) noexcept { return true; }
  friend constexpr std::strong_ordering operator<=>(Unit, Unit) noexcept {
    return std::strong_ordering::equal;
  }
};
inline constexpr Unit unit{};

// The type with no values.
struct Void {
  Void() = delete;
};

enum class Ordering { LT, EQ, GT };

template <class T>
using Maybe = std::optional<T>;
inline constexpr std::nullopt_t Nothing = std::nullopt;
template <class T>
constexpr std::optional<std::decay_t<T>> Just(T&& x) {
  return std::optional<std::decay_t<T>>(std::forward<T>(x));
}

// Builders that convert to any `Either` whose matching side accepts the value.
template <class T>
struct LeftValue {
  T value;
};
template <class T>
struct RightValue {
  T value;
};
template <class T>
constexpr LeftValue<std::decay_t<T>> Left(T&& x) {
  return {std::forward<T>(x)};
}
template <class T>
constexpr RightValue<std::decay_t<T>> Right(T&& x) {
  return {std::forward<T>(x)};
}

// A value of one of two types: `Left` (by convention a failure) or `Right` (a result).
// Both sides may be the same type.
template <class L, class R>
class Either {
 public:
  using left_type = L;
  using right_type = R;

  template <class T>
    requires std::is_constructible_v<L, T>
  constexpr Either(LeftValue<T> l) : v_(std::in_place_index<0>, std::move(l.value)) {}
  template <class T>
    requires std::is_constructible_v<R, T>
  constexpr Either(RightValue<T> r) : v_(std::in_place_index<1>, std::move(r.value)) {}

  static constexpr Either left(L l) { return Either(std::in_place_index<0>, std::move(l)); }
  static constexpr Either right(R r) { return Either(std::in_place_index<1>, std::move(r)); }

  [[nodiscard]] constexpr bool isLeft() const noexcept { return v_.index() == 0; }
  [[nodiscard]] constexpr bool isRight() const noexcept { return v_.index() == 1; }
  // The held value of that side; the other side is a program fault.
  [[nodiscard]] constexpr const L& fromLeft() const { return std::get<0>(v_); }
  [[nodiscard]] constexpr const R& fromRight() const { return std::get<1>(v_); }
  [[nodiscard]] constexpr L& fromLeft() { return std::get<0>(v_); }
  [[nodiscard]] constexpr R& fromRight() { return std::get<1>(v_); }

  // Applies `onLeft` or `onRight` to the held value.
  template <class FL, class FR>
  constexpr decltype(auto) either(FL&& onLeft, FR&& onRight) const {
    if (isLeft()) return std::forward<FL>(onLeft)(fromLeft());
    return std::forward<FR>(onRight)(fromRight());
  }

  friend constexpr bool operator==(const Either& a, const Either& b) = default;
  // Every `Left` orders before every `Right`.
  friend constexpr auto operator<=>(const Either& a, const Either& b)
    requires std::three_way_comparable<L> && std::three_way_comparable<R>
  {
    return a.v_ <=> b.v_;
  }

 private:
  template <std::size_t I, class T>
  constexpr Either(std::in_place_index_t<I> i, T&& x) : v_(i, std::forward<T>(x)) {}
  std::variant<L, R> v_;
};

// ---- Program faults ---------------------------------------------------------------------------
// The one channel for a broken internal invariant or a call the caller's contract rules out
// (where no text of the system's own is fixed for it): it prints the position and the fault to
// standard error and aborts. It is not a failure channel: nothing catches it.
//
//   FOUNDRY_ASSERT(next <= end);                    // "builder.cpp:223: assertion failed: next <= end"
//   FOUNDRY_UNREACHABLE("a reader runs in a scope"); // "io.hpp:12: unreachable: a reader runs in a scope"

// Reports a broken internal invariant with its position and aborts.
[[noreturn]] void assertionFailure(const char* expr, const char* file, int line);
// Reports that control reached a point it never reaches, with its position and why, and aborts.
[[noreturn]] void unreachableReached(const char* why, const char* file, int line);

}  // namespace foundry::platform

#define FOUNDRY_ASSERT(cond) \
  ((cond) ? (void)0 : ::foundry::platform::assertionFailure(#cond, __FILE__, __LINE__))
// Marks a point control never reaches; `why` is a string literal.
#define FOUNDRY_UNREACHABLE(why) ::foundry::platform::unreachableReached(why, __FILE__, __LINE__)
