// platform/core/monoid.hpp
//
// `Semigroup` (an associative `append`, the `<>` operation) and `Monoid` (with its unit `mempty`),
// keyed on the value type, with their front doors and the platform's own implementations.
//
//   namespace platform = foundry::platform;
//   platform::append(platform::String(U"ab"), platform::String(U"c"));   // U"abc"
//   platform::mempty<std::vector<int>>();                               // {}
//   platform::mconcat(std::vector<platform::String>{U"a", U"b"});       // U"ab"
//   platform::stimes(3, platform::String(U"ab"));                       // U"ababab"
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

namespace foundry::platform {

template <class T>
struct Semigroup;
template <class T>
struct Monoid;

template <class T>
concept IsSemigroup = requires { sizeof(Semigroup<T>); };
template <class T>
concept IsMonoid = IsSemigroup<T> && requires { sizeof(Monoid<T>); };

template <IsSemigroup T>
T append(const T& a, const T& b) {
  return Semigroup<T>::append(a, b);
}

template <IsMonoid T>
T mempty() {
  return Monoid<T>::mempty();
}

template <IsMonoid T>
T mappend(const T& a, const T& b) {
  if constexpr (requires { Monoid<T>::mappend(a, b); }) {
    return Monoid<T>::mappend(a, b);
  } else {
    return Semigroup<T>::append(a, b);
  }
}

// The elements combined in order; `mempty` for none.
template <class Range, class T = std::decay_t<decltype(*std::begin(std::declval<Range&>()))>>
  requires IsMonoid<T>
T mconcat(const Range& xs) {
  if constexpr (requires { Monoid<T>::mconcat(xs); }) {
    return Monoid<T>::mconcat(xs);
  } else {
    T acc = mempty<T>();
    for (const auto& x : xs) acc = append(acc, static_cast<const T&>(x));
    return acc;
  }
}

// x0 <> (x1 <> (... <> (x(n-1) <> mempty))), the right-nested combination of the parts in order:
// the monoid's own `mconcat` when it has one (the lists' and strings' concatenate in one pass),
// else `append` from the last part. `mempty` for none.
template <IsMonoid T, class Range>
T mconcatRight(const Range& parts) {
  if constexpr (requires { Monoid<T>::mconcat(parts); }) {
    return Monoid<T>::mconcat(parts);
  } else {
    T acc = mempty<T>();
    for (std::size_t k = std::size(parts); k-- > 0;) acc = mappend(static_cast<const T&>(parts[k]), acc);
    return acc;
  }
}

namespace detail {
// Raises ErrorCall "stimes: positive multiplier expected".
[[noreturn]] void stimesNotPositive();
}  // namespace detail

// The elements of a non-empty sequence combined from the right. An empty sequence breaks the
// contract (a program fault).
template <class Range, class T = std::decay_t<decltype(*std::begin(std::declval<Range&>()))>>
  requires IsSemigroup<T>
T sconcat(const Range& xs) {
  if constexpr (requires { Semigroup<T>::sconcat(xs); }) {
    return Semigroup<T>::sconcat(xs);
  } else {
    std::vector<T> v(std::begin(xs), std::end(xs));
    FOUNDRY_ASSERT(!v.empty());
    T acc = v.back();
    for (std::size_t i = v.size() - 1; i-- > 0;) acc = append(v[i], acc);
    return acc;
  }
}

// x combined with itself n times, by repeated squaring. Failure: n below 1 raises ErrorCall
// "stimes: positive multiplier expected".
template <IsSemigroup T>
T stimes(Int n, const T& x) {
  if constexpr (requires { Semigroup<T>::stimes(n, x); }) {
    return Semigroup<T>::stimes(n, x);
  } else {
    if (n <= 0) detail::stimesNotPositive();
    T base = x;
    std::optional<T> acc;
    while (true) {
      if (n & 1) acc = acc ? append(*acc, base) : base;
      n >>= 1;
      if (n == 0) break;
      base = append(base, base);
    }
    return *acc;
  }
}

template <class C>
struct Semigroup<std::basic_string<C>> {
  static std::basic_string<C> append(const std::basic_string<C>& a, const std::basic_string<C>& b) {
    return a + b;
  }
};
template <class C>
struct Monoid<std::basic_string<C>> {
  static std::basic_string<C> mempty() { return {}; }
  // The strings one after another, in one pass.
  template <class R>
  static std::basic_string<C> mconcat(R&& xs) {
    std::basic_string<C> out;
    for (const std::basic_string<C>& x : xs) out += x;
    return out;
  }
};

template <class A>
struct Semigroup<std::vector<A>> {
  static std::vector<A> append(const std::vector<A>& a, const std::vector<A>& b) {
    std::vector<A> out;
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
  }
};
template <class A>
struct Monoid<std::vector<A>> {
  static std::vector<A> mempty() { return {}; }
  // The lists one after another, in one pass.
  template <class R>
  static std::vector<A> mconcat(R&& xs) {
    std::vector<A> out;
    for (const std::vector<A>& x : xs) out.insert(out.end(), x.begin(), x.end());
    return out;
  }
};

template <>
struct Semigroup<Unit> {
  static Unit append(Unit, Unit) { return unit; }
};
template <>
struct Monoid<Unit> {
  static Unit mempty() { return unit; }
};

// Optional values combine their contents; `Nothing` is the unit.
template <IsSemigroup A>
struct Semigroup<std::optional<A>> {
  static std::optional<A> append(const std::optional<A>& a, const std::optional<A>& b) {
    if (!a) return b;
    if (!b) return a;
    return platform::append(*a, *b);
  }
};
template <IsSemigroup A>
struct Monoid<std::optional<A>> {
  static std::optional<A> mempty() { return std::nullopt; }
};

template <IsSemigroup A, IsSemigroup B>
struct Semigroup<std::pair<A, B>> {
  static std::pair<A, B> append(const std::pair<A, B>& x, const std::pair<A, B>& y) {
    return {platform::append(x.first, y.first), platform::append(x.second, y.second)};
  }
};
template <IsMonoid A, IsMonoid B>
struct Monoid<std::pair<A, B>> {
  static std::pair<A, B> mempty() { return {platform::mempty<A>(), platform::mempty<B>()}; }
};

}  // namespace foundry::platform
