// locator/System/Locator/detail/families.hpp
//
// The family traits types over which the rule body (rules.hpp) is instantiated; not to be
// included directly. Four families: characters under POSIX and under Windows rules, bytes under
// POSIX rules and little-endian 16-bit units under Windows rules. The two compact families are
// templates over a byte store (the platform's short byte string at run time, a constexpr vector
// in constant expressions), so one rule body serves both.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/unicode_case.hpp>

namespace foundry::locator::detail {

// The bytes of an ASCII text, one a unit or two (little-endian 16-bit units), as static arrays.
template <char... Cs>
inline constexpr platform::Word8 kAsciiBytes[] = {static_cast<platform::Word8>(Cs)...};
template <char... Cs>
inline constexpr std::array<platform::Word8, 2 * sizeof...(Cs)> kAsciiUnits = [] {
  std::array<platform::Word8, 2 * sizeof...(Cs)> b{};
  const char cs[] = {Cs...};
  for (std::size_t i = 0; i < sizeof...(Cs); ++i) b[2 * i] = static_cast<platform::Word8>(cs[i]);
  return b;
}();

// The case mappings of a family: the unit's value as a code point through the simple mappings,
// cut back to the unit's width (a character whole, a byte's low 8 bits, a 16-bit unit's low 16);
// folding for comparison is the lower-case mapping.
template <class Unit>
struct UnitCase {
  static constexpr Unit upper(Unit u) { return static_cast<Unit>(platform::toUpperSimple(u)); }
  static constexpr Unit lower(Unit u) { return static_cast<Unit>(platform::toLowerSimple(u)); }
  static constexpr Unit foldAbs(Unit u) { return lower(u); }
};

// Characters: code points compared whole; the case mappings apply to whole code points.
template <bool Windows>
struct CharFamily : UnitCase<char32_t> {
  using Unit = char32_t;
  using Str = platform::String;
  static constexpr bool windows = Windows;

  static constexpr std::u32string_view units(const Str& s) { return s; }
  static constexpr bool null(const Str& s) { return s.empty(); }
  static constexpr Str slice(std::u32string_view v, std::size_t i, std::size_t j) {
    return Str(v.substr(i, j - i));
  }
  static constexpr Str fromUnits(const Unit* p, std::size_t n) {
    if (n == 0) return Str();
    return Str(p, n);
  }
  struct Out {
    Unit* p;
    constexpr void put(Unit u) { *p++ = u; }
  };
  // A string of n units that fill(out) writes in full with out.put(u).
  template <class Fill>
  static constexpr Str buildUnits(std::size_t n, Fill fill) {
    Str r(n, U'\0');
    Out o{r.data()};
    fill(o);
    return r;
  }
  static constexpr Str append(const Str& a, const Str& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + b;
  }
  static constexpr Str appendCons(const Str& a, Unit u, const Str& b) {
    Str r;
    r.reserve(a.size() + 1 + b.size());
    r += a;
    r += u;
    r += b;
    return r;
  }
  static constexpr std::optional<Str> stripSuffixRaw(const Str& x, const Str& needle) {
    if (x.size() < needle.size() || x.compare(x.size() - needle.size(), needle.size(), needle) != 0)
      return std::nullopt;
    return x.substr(0, x.size() - needle.size());
  }
  // A constant string of ASCII units.
  template <char... Cs>
  static constexpr Str ascii() {
    return Str{static_cast<Unit>(Cs)...};
  }
};

// A read-only view of a compact string's bytes, one unit per byte.
struct ByteUnits {
  const platform::Word8* p;
  std::size_t n;
  [[nodiscard]] constexpr std::size_t size() const { return n; }
  [[nodiscard]] constexpr platform::Word8 operator[](std::size_t i) const { return p[i]; }
};

// A read-only view of a compact string's bytes as little-endian 16-bit units.
struct Word16Units {
  const platform::Word8* p;
  std::size_t n;  // units
  [[nodiscard]] constexpr std::size_t size() const { return n; }
  [[nodiscard]] constexpr platform::Word16 operator[](std::size_t i) const {
    return static_cast<platform::Word16>(p[2 * i] | (p[2 * i + 1] << 8));
  }
};

// Bytes under POSIX rules. Store gives: type, data(s), size(s) (in bytes), make(p, n) (a fresh
// copy of n bytes), build(n, fill) (n bytes written by fill(Word8*)).
template <class Store>
struct ByteFamily : UnitCase<platform::Word8> {
  using Unit = platform::Word8;
  using Str = typename Store::type;
  static constexpr bool windows = false;

  static constexpr ByteUnits units(const Str& s) { return {Store::data(s), Store::size(s)}; }
  static constexpr bool null(const Str& s) { return Store::size(s) == 0; }
  static constexpr Str slice(const ByteUnits& v, std::size_t i, std::size_t j) {
    return Store::make(v.p + i, j - i);
  }
  static constexpr Str fromUnits(const Unit* p, std::size_t n) { return Store::make(p, n); }
  struct Out {
    platform::Word8* p;
    constexpr void put(Unit u) { *p++ = u; }
  };
  template <class Fill>
  static constexpr Str buildUnits(std::size_t n, Fill fill) {
    return Store::build(n, [&](platform::Word8* b) {
      Out o{b};
      fill(o);
    });
  }
  static constexpr Str append(const Str& a, const Str& b) {
    if (null(a)) return b;
    if (null(b)) return a;
    return concat(a, nullptr, 0, b);
  }
  static constexpr Str appendCons(const Str& a, Unit u, const Str& b) {
    return concat(a, &u, 1, b);
  }
  static constexpr std::optional<Str> stripSuffixRaw(const Str& x, const Str& needle) {
    return stripBytes<Store>(x, needle);
  }
  template <char... Cs>
  static constexpr Str ascii() {
    return Store::constant(kAsciiBytes<Cs...>, sizeof...(Cs));
  }
  // a, then m bytes at mid, then b, in one fresh string.
  static constexpr Str concat(const Str& a, const platform::Word8* mid, std::size_t m,
                              const Str& b) {
    const std::size_t na = Store::size(a), nb = Store::size(b);
    return Store::build(na + m + nb, [&](platform::Word8* out) {
      std::copy_n(Store::data(a), na, out);
      std::copy_n(mid, m, out + na);
      std::copy_n(Store::data(b), nb, out + na + m);
    });
  }

  template <class S>
  static constexpr std::optional<Str> stripBytes(const Str& x, const Str& needle) {
    const std::size_t nx = S::size(x), nn = S::size(needle);
    if (nx < nn || !std::equal(S::data(needle), S::data(needle) + nn, S::data(x) + (nx - nn)))
      return std::nullopt;
    return S::make(S::data(x), nx - nn);
  }
};

// 16-bit units, little-endian, under Windows rules. Store also gives assertEven(s), the check of
// the 16-bit primitives: it fails on an odd byte count with the uneven-length error. Surrogates
// have no case mapping, so characters beyond the Basic Multilingual Plane never fold.
template <class Store>
struct Word16Family : UnitCase<platform::Word16> {
  using Unit = platform::Word16;
  using Str = typename Store::type;
  static constexpr bool windows = true;

  static constexpr Word16Units units(const Str& s) {
    Store::assertEven(s);
    return {Store::data(s), Store::size(s) / 2};
  }
  static constexpr bool null(const Str& s) { return Store::size(s) == 0; }
  static constexpr Str slice(const Word16Units& v, std::size_t i, std::size_t j) {
    return Store::make(v.p + 2 * i, 2 * (j - i));
  }
  static constexpr Str fromUnits(const Unit* p, std::size_t n) {
    return Store::build(2 * n, [&](platform::Word8* out) {
      for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = static_cast<platform::Word8>(p[i] & 0xFF);
        out[2 * i + 1] = static_cast<platform::Word8>(p[i] >> 8);
      }
    });
  }
  struct Out {
    platform::Word8* p;
    constexpr void put(Unit u) {
      p[0] = static_cast<platform::Word8>(u & 0xFF);
      p[1] = static_cast<platform::Word8>(u >> 8);
      p += 2;
    }
  };
  template <class Fill>
  static constexpr Str buildUnits(std::size_t n, Fill fill) {
    return Store::build(2 * n, [&](platform::Word8* b) {
      Out o{b};
      fill(o);
    });
  }
  // A byte concatenation: neither string is read as units.
  static constexpr Str append(const Str& a, const Str& b) {
    return ByteFamily<Store>::append(a, b);
  }
  // Putting a unit in front of b reads b, as the 16-bit cons does.
  static constexpr Str appendCons(const Str& a, Unit u, const Str& b) {
    Store::assertEven(b);
    const platform::Word8 mid[2] = {static_cast<platform::Word8>(u & 0xFF),
                                    static_cast<platform::Word8>(u >> 8)};
    return concat(a, mid, 2, b);
  }
  // A byte comparison: x is not read as units.
  static constexpr std::optional<Str> stripSuffixRaw(const Str& x, const Str& needle) {
    return ByteFamily<Store>::template stripBytes<Store>(x, needle);
  }
  template <char... Cs>
  static constexpr Str ascii() {
    return Store::constant(kAsciiUnits<Cs...>.data(), 2 * sizeof...(Cs));
  }
  static constexpr Str concat(const Str& a, const platform::Word8* mid, std::size_t m,
                              const Str& b) {
    return ByteFamily<Store>::concat(a, mid, m, b);
  }
};

// The uneven-length failure of 16-bit strings: "Uneven number of bytes: <n>. This is not a
// Word16 bytestream.".
[[noreturn]] void unevenBytes(std::size_t bytes);

// A byte store usable in constant expressions: a vector of bytes.
struct ConstStore {
  using type = std::vector<platform::Word8>;
  static constexpr const platform::Word8* data(const type& s) { return s.data(); }
  static constexpr std::size_t size(const type& s) { return s.size(); }
  static constexpr type make(const platform::Word8* p, std::size_t n) {
    if (n == 0) return type();
    return type(p, p + n);
  }
  static constexpr type constant(const platform::Word8* p, std::size_t n) { return make(p, n); }
  template <class Fill>
  static constexpr type build(std::size_t n, Fill fill) {
    type r(n);
    if (n != 0) fill(r.data());
    return r;
  }
  static constexpr void assertEven(const type& s) {
    if (s.size() % 2 != 0) unevenBytes(s.size());
  }
};

}  // namespace foundry::locator::detail
