// platform/bytes/storable.hpp
//
// The storable interface `Storable`: types that can be loaded from and stored to raw memory.
// An implementation gives the byte size of one value (`sizeOf`), its alignment, and loads and
// stores; the front doors supply the rest (`peekElemOff` is `peekByteOff` at k × `sizeOf`, and so
// on). Numbers, `Char` (4 bytes, the code point), `bool` (4 bytes, 0 or 1), `Ptr`, `FunPtr` and
// `StablePtr` implement it, in the host's byte order; loads and stores need no alignment.
//
//   namespace platform = foundry::platform;
//   using platform::Int32, platform::Word8, platform::Word32, platform::Double;
//   Word8 buf[8];
//   platform::Ptr<Word32> p(reinterpret_cast<Word32*>(buf));
//   platform::pokeElemOff(p, 1, Word32{7});
//   platform::peekElemOff(p, 1);                         // 7
//   platform::sizeOf<Double>();                          // 8
//
// Implementing it for T: specialise `Storable<T>` with `sizeOf()`, `alignment()` and at least
// one load (`peek`, `peekElemOff` or `peekByteOff`) and one store (`poke`, `pokeElemOff` or
// `pokeByteOff`). A trivially copyable type held as its own bytes derives the whole
// implementation from `BitwiseStorable`:
//
//   struct Point { Int32 x, y; };
//   template <> struct platform::Storable<Point> : platform::BitwiseStorable<Point> {};
#pragma once

#include <concepts>
#include <cstring>
#include <type_traits>

#include <platform/bytes/ptr.hpp>
#include <platform/core/base.hpp>

namespace foundry::platform {

template <class T>
struct Storable;

template <class T>
concept IsStorable = requires(Ptr<T> p, Ptr<void> v, Int k, const T& x) {
  sizeof(Storable<T>);
  { Storable<T>::sizeOf() } -> std::convertible_to<Int>;
  { Storable<T>::alignment() } -> std::convertible_to<Int>;
} && (requires(Ptr<T> p) { Storable<T>::peek(p); } ||
      requires(Ptr<T> p, Int k) { Storable<T>::peekElemOff(p, k); } ||
      requires(Ptr<void> p, Int k) { Storable<T>::peekByteOff(p, k); }) &&
      (requires(Ptr<T> p, const T& x) { Storable<T>::poke(p, x); } ||
       requires(Ptr<T> p, Int k, const T& x) { Storable<T>::pokeElemOff(p, k, x); } ||
       requires(Ptr<void> p, Int k, const T& x) { Storable<T>::pokeByteOff(p, k, x); });

template <IsStorable T>
[[nodiscard]] constexpr Int sizeOf() {
  return Storable<T>::sizeOf();
}
template <IsStorable T>
[[nodiscard]] constexpr Int alignment() {
  return Storable<T>::alignment();
}

// Loads the value at byte offset `off` from p.
template <IsStorable T, class B>
[[nodiscard]] T peekByteOff(Ptr<B> p, Int off) {
  using S = Storable<T>;
  if constexpr (requires(Ptr<void> v) { S::peekByteOff(v, off); }) {
    return S::peekByteOff(castPtr<void>(p), off);
  } else if constexpr (requires(Ptr<T> q) { S::peek(q); }) {
    return S::peek(plusPtr<T>(p, off));
  } else {
    return S::peekElemOff(plusPtr<T>(p, off), 0);
  }
}
// Loads element k of an array of T at p.
template <IsStorable T>
[[nodiscard]] T peekElemOff(Ptr<T> p, Int k) {
  using S = Storable<T>;
  if constexpr (requires { S::peekElemOff(p, k); }) {
    return S::peekElemOff(p, k);
  } else {
    return peekByteOff<T>(p, k * S::sizeOf());
  }
}
template <IsStorable T>
[[nodiscard]] T peek(Ptr<T> p) {
  if constexpr (requires { Storable<T>::peek(p); }) {
    return Storable<T>::peek(p);
  } else {
    return peekElemOff(p, 0);
  }
}

// Stores x at byte offset `off` from p.
template <IsStorable T, class B>
void pokeByteOff(Ptr<B> p, Int off, const T& x) {
  using S = Storable<T>;
  if constexpr (requires(Ptr<void> v) { S::pokeByteOff(v, off, x); }) {
    S::pokeByteOff(castPtr<void>(p), off, x);
  } else if constexpr (requires(Ptr<T> q) { S::poke(q, x); }) {
    S::poke(plusPtr<T>(p, off), x);
  } else {
    S::pokeElemOff(plusPtr<T>(p, off), 0, x);
  }
}
// Stores x as element k of an array of T at p.
template <IsStorable T>
void pokeElemOff(Ptr<T> p, Int k, const T& x) {
  using S = Storable<T>;
  if constexpr (requires { S::pokeElemOff(p, k, x); }) {
    S::pokeElemOff(p, k, x);
  } else {
    pokeByteOff(p, k * S::sizeOf(), x);
  }
}
template <IsStorable T>
void poke(Ptr<T> p, const T& x) {
  if constexpr (requires { Storable<T>::poke(p, x); }) {
    Storable<T>::poke(p, x);
  } else {
    pokeElemOff(p, 0, x);
  }
}

// Storable for a trivially copyable type held as its own bytes, `sizeof(T)` of them, in the
// host's byte order. Addresses go through integers, so that no access assumes more alignment than
// a byte's.
template <class T>
struct BitwiseStorable {
  static_assert(std::is_trivially_copyable_v<T>, "BitwiseStorable copies the bytes of T");
  static constexpr Int sizeOf() { return static_cast<Int>(sizeof(T)); }
  static constexpr Int alignment() { return static_cast<Int>(alignof(T)); }
  static T peekByteOff(Ptr<void> p, Int off) {
    T x;
    std::memcpy(&x, reinterpret_cast<const unsigned char*>(p.address()) + off, sizeof(T));
    return x;
  }
  static void pokeByteOff(Ptr<void> p, Int off, const T& x) {
    std::memcpy(reinterpret_cast<unsigned char*>(p.address()) + off, &x, sizeof(T));
  }
  static T peekElemOff(Ptr<T> p, Int k) { return peekByteOff(castPtr<void>(p), k * sizeOf()); }
  static void pokeElemOff(Ptr<T> p, Int k, const T& x) {
    pokeByteOff(castPtr<void>(p), k * sizeOf(), x);
  }
};

namespace detail {

template <class T>
concept BitwiseNumber = (std::integral<T> && !std::is_same_v<T, bool>) || std::floating_point<T>;

}  // namespace detail

template <detail::BitwiseNumber T>
struct Storable<T> : BitwiseStorable<T> {};
template <class T>
struct Storable<Ptr<T>> : BitwiseStorable<Ptr<T>> {};
template <class F>
struct Storable<FunPtr<F>> : BitwiseStorable<FunPtr<F>> {};
template <class T>
struct Storable<StablePtr<T>> : BitwiseStorable<StablePtr<T>> {};

// A Boolean is stored as a 4-byte integer: 1 for true, 0 for false; any non-zero loads as true.
template <>
struct Storable<bool> {
  static constexpr Int sizeOf() { return 4; }
  static constexpr Int alignment() { return 4; }
  static bool peekElemOff(Ptr<bool> p, Int k) {
    return Storable<Int32>::peekElemOff(castPtr<Int32>(p), k) != 0;
  }
  static void pokeElemOff(Ptr<bool> p, Int k, bool x) {
    Storable<Int32>::pokeElemOff(castPtr<Int32>(p), k, x ? 1 : 0);
  }
};

}  // namespace foundry::platform
