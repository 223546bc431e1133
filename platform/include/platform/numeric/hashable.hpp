// platform/numeric/hashable.hpp
//
// The hashing interface: `Hashable<T>` gives `hashWithSalt(salt, x)` (the salt threaded through
// the value's parts) and `hash(x)` (the same from the default salt). Machine integers mix their
// four 16-bit pieces, high first, into the salt by s <- (s * 0x100000001b3) xor piece; an
// `Integer` that fits an `Int` hashes as that `Int`, a larger one by its 64-bit magnitude words,
// least significant first, then its sign.
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   platform::hashWithSalt(Int{1}, Int{2});                 // the mix of 0, 0, 0, 2 into 1
//   platform::hash(platform::Integer(7)) == platform::hash(Int{7});   // true
//
// The other machine integers, `Char` and `bool` hash as the `Int` of their value, a string its
// characters and then its length, a pair its components in order.
//
// Implementing it: specialise `Hashable<T>` with `static Int hashWithSalt(Int, const T&)` and
// `static Int hash(const T&)`. Hashes are not stable across versions; they are never stored.
#pragma once

#include <concepts>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/numeric/integer.hpp>

namespace foundry::platform {

template <class T>
struct Hashable;
template <class T>
concept IsHashable = requires { sizeof(Hashable<T>); };

// The salt `hash` starts from.
inline constexpr Int defaultSalt = static_cast<Int>(0xcbf29ce484222325ULL);

template <IsHashable T>
[[nodiscard]] Int hashWithSalt(Int salt, const T& x) {
  return Hashable<T>::hashWithSalt(salt, x);
}
template <IsHashable T>
[[nodiscard]] Int hash(const T& x) {
  return Hashable<T>::hash(x);
}

template <>
struct Hashable<Int> {
  // Four steps over the value's 16-bit parts, high to low: s = s * p ^ part. Written out: as a
  // loop they cost as much as the rest of a hash map's look-up.
  static constexpr Int hashWithSalt(Int salt, Int x) noexcept {
    auto s = static_cast<Word64>(salt);
    auto v = static_cast<Word64>(x);
    s = (s * kPrime) ^ (v >> 48);
    s = (s * kPrime) ^ ((v >> 32) & 0xFFFF);
    s = (s * kPrime) ^ ((v >> 16) & 0xFFFF);
    return static_cast<Int>((s * kPrime) ^ (v & 0xFFFF));
  }
  // From the default salt. A value below 2^32 mixes zeros in its two upper steps, so they are
  // one constant.
  static constexpr Int hash(Int x) noexcept {
    auto v = static_cast<Word64>(x);
    if ((v >> 32) != 0) return hashWithSalt(defaultSalt, x);
    constexpr Word64 upper = static_cast<Word64>(defaultSalt) * kPrime * kPrime;
    return static_cast<Int>((((upper * kPrime) ^ (v >> 16)) * kPrime) ^ (v & 0xFFFF));
  }

 private:
  static constexpr Word64 kPrime = 0x100000001b3ULL;
};

// The other machine integers (and `Char`, `bool`) hash as the `Int` of their value.
template <std::integral T>
  requires(!std::same_as<T, Int>)
struct Hashable<T> {
  static constexpr Int hashWithSalt(Int salt, T x) noexcept {
    return Hashable<Int>::hashWithSalt(salt, static_cast<Int>(x));
  }
  static constexpr Int hash(T x) noexcept { return Hashable<Int>::hash(static_cast<Int>(x)); }
};

// A string: its characters, then its length.
template <>
struct Hashable<String> {
  static Int hashWithSalt(Int salt, const String& s) noexcept {
    for (Char c : s) salt = Hashable<Int>::hashWithSalt(salt, static_cast<Int>(c));
    return Hashable<Int>::hashWithSalt(salt, static_cast<Int>(s.size()));
  }
  static Int hash(const String& s) noexcept { return hashWithSalt(defaultSalt, s); }
};

// A pair: its first component, then its second.
template <IsHashable A, IsHashable B>
struct Hashable<std::pair<A, B>> {
  static Int hashWithSalt(Int salt, const std::pair<A, B>& p) {
    return Hashable<B>::hashWithSalt(Hashable<A>::hashWithSalt(salt, p.first), p.second);
  }
  static Int hash(const std::pair<A, B>& p) { return hashWithSalt(defaultSalt, p); }
};

template <>
struct Hashable<Integer> {
  static Int hashWithSalt(Int salt, const Integer& x) {
    if (x.fitsInt()) return Hashable<Int>::hashWithSalt(salt, x.toInt());
    return hashBig(salt, x);
  }
  static Int hash(const Integer& x) { return hashWithSalt(defaultSalt, x); }

 private:
  static Int hashBig(Int salt, const Integer& x);
};

}  // namespace foundry::platform
