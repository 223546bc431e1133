// System.OsString.Internal.Types.Hidden
//
// The native string types and their units: `PosixString` (bytes, the POSIX form), `WindowsString`
// (16-bit units, two bytes each, low byte first), `OsString` (the native string: here a
// `PosixString`), and `PosixChar`, `WindowsChar`, `OsChar`. Each is a distinct record with one
// field, holding exactly what it wraps. Offered by System.OsString.Internal.Types.
//
//   #include "System/OsString/Internal/Types.hpp"
//   namespace t = foundry::system_osstring_internal_types;
//   namespace platform = foundry::platform;
//   t::PosixString p = t::PS(platform::ShortByteString::pack({'/', 'a'}));
//   platform::show(p);                                      // "\"/a\""
//   platform::show(t::WW(0x41));                            // "65"
//   t::OsString{p} + t::OsString{p};                        // the bytes "/a/a"
//   platform::show(t::WS(platform::ShortByteString::pack({1, 2, 3})));   // ErrorCall
//                                 // "Uneven number of bytes: 3. This is not a Word16 bytestream."
//
// The three string types lift into an expression that rebuilds them (`platform::lift<K>`,
// `platform::liftTyped<K>`): the data constructor applied to the short byte string `pack` of the
// literal list of the bytes, annotated with the type (`OsString` wraps the `PosixString` form,
// unannotated); every name in it is global.
//
// Equality and order compare the raw bytes with one memory comparison (a `WindowsString` is
// ordered by its little-endian bytes, not by its unit values: the unit 0x0100 sorts before 0x00FF);
// units compare as unsigned numbers. The field of a record is both a data member and a free
// function (`p.getPosixString`, `getPosixString(p)`); `PS`, `WS`, `PW` and `WW` build the POSIX
// and Windows records and `unPS` ... take them apart. Display forms ignore the precedence. The
// values are immutable and may be shared between threads.
#pragma once

#include <compare>
#include <initializer_list>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/reflect/generic.hpp>
#include <platform/reflect/lift.hpp>
#include <platform/reflect/syntax.hpp>
#include <platform/reflect/typeable.hpp>


namespace foundry {
namespace system_osstring_internal_types_hidden {

// Uninterpreted bytes of a POSIX string or path; every byte value is allowed, zero included.
struct PosixString {
  platform::ShortByteString getPosixString;
  friend bool operator==(const PosixString&, const PosixString&) = default;
  friend std::strong_ordering operator<=>(const PosixString&, const PosixString&) = default;
};
// 16-bit units, two bytes each, low byte first; the type itself does not check the count.
struct WindowsString {
  platform::ShortByteString getWindowsString;
  friend bool operator==(const WindowsString&, const WindowsString&) = default;
  friend std::strong_ordering operator<=>(const WindowsString&, const WindowsString&) = default;
};
// The native string of this platform.
struct OsString {
  PosixString getOsString;
  friend bool operator==(const OsString&, const OsString&) = default;
  friend std::strong_ordering operator<=>(const OsString&, const OsString&) = default;
};
// One byte of a `PosixString`.
struct PosixChar {
  platform::Word8 getPosixChar;
  friend bool operator==(const PosixChar&, const PosixChar&) = default;
  friend std::strong_ordering operator<=>(const PosixChar&, const PosixChar&) = default;
};
// One unit of a `WindowsString`.
struct WindowsChar {
  platform::Word16 getWindowsChar;
  friend bool operator==(const WindowsChar&, const WindowsChar&) = default;
  friend std::strong_ordering operator<=>(const WindowsChar&, const WindowsChar&) = default;
};
// One native unit.
struct OsChar {
  PosixChar getOsChar;
  friend bool operator==(const OsChar&, const OsChar&) = default;
  friend std::strong_ordering operator<=>(const OsChar&, const OsChar&) = default;
};

// The fields as functions.
[[nodiscard]] constexpr const platform::ShortByteString& getPosixString(const PosixString& s) noexcept {
  return s.getPosixString;
}
[[nodiscard]] constexpr const platform::ShortByteString& getWindowsString(const WindowsString& s) noexcept {
  return s.getWindowsString;
}
[[nodiscard]] constexpr const PosixString& getOsString(const OsString& s) noexcept { return s.getOsString; }
[[nodiscard]] constexpr platform::Word8 getPosixChar(PosixChar c) noexcept { return c.getPosixChar; }
[[nodiscard]] constexpr platform::Word16 getWindowsChar(WindowsChar c) noexcept { return c.getWindowsChar; }
[[nodiscard]] constexpr PosixChar getOsChar(OsChar c) noexcept { return c.getOsChar; }

// The short names: each wraps its argument unchanged, and its field gives it back.
[[nodiscard]] constexpr PosixString PS(platform::ShortByteString s) noexcept { return PosixString{std::move(s)}; }
[[nodiscard]] constexpr WindowsString WS(platform::ShortByteString s) noexcept {
  return WindowsString{std::move(s)};
}
[[nodiscard]] constexpr PosixChar PW(platform::Word8 w) noexcept { return PosixChar{w}; }
[[nodiscard]] constexpr WindowsChar WW(platform::Word16 w) noexcept { return WindowsChar{w}; }
[[nodiscard]] constexpr const platform::ShortByteString& unPS(const PosixString& s) noexcept {
  return s.getPosixString;
}
[[nodiscard]] constexpr const platform::ShortByteString& unWS(const WindowsString& s) noexcept {
  return s.getWindowsString;
}
[[nodiscard]] constexpr platform::Word8 unPW(PosixChar c) noexcept { return c.getPosixChar; }
[[nodiscard]] constexpr platform::Word16 unWW(WindowsChar c) noexcept { return c.getWindowsChar; }

// The units of s as characters, one a unit, surrogates not joined. Failure: an odd byte count
// raises the `assertEven` failure.
[[nodiscard]] platform::String windowsUnitsToChars(const WindowsString& s);

// Concatenation: the second string's bytes after the first's.
[[nodiscard]] inline PosixString operator+(const PosixString& a, const PosixString& b) {
  return PosixString{a.getPosixString + b.getPosixString};
}
[[nodiscard]] inline WindowsString operator+(const WindowsString& a, const WindowsString& b) {
  return WindowsString{a.getWindowsString + b.getWindowsString};
}
[[nodiscard]] inline OsString operator+(const OsString& a, const OsString& b) {
  return OsString{a.getOsString + b.getOsString};
}

FOUNDRY_GENERIC(PosixString, getPosixString);
FOUNDRY_GENERIC(WindowsString, getWindowsString);
FOUNDRY_GENERIC(OsString, getOsString);
FOUNDRY_GENERIC(PosixChar, getPosixChar);
FOUNDRY_GENERIC(WindowsChar, getWindowsChar);
FOUNDRY_GENERIC(OsChar, getOsChar);

}  // namespace system_osstring_internal_types_hidden

namespace platform {

namespace locator_types_detail {
namespace t = system_osstring_internal_types_hidden;
template <class S, class Bytes>
struct StringMonoid {
  static S append(const S& a, const S& b) { return a + b; }
  static S mempty() { return S{}; }
  template <class Range>
  static S mconcat(const Range& xs) {
    std::vector<ShortByteString> parts;
    for (const S& x : xs) parts.push_back(Bytes{}(x));
    return S{Monoid<ShortByteString>::mconcat(parts)};
  }
};
struct PosixBytes {
  const ShortByteString& operator()(const t::PosixString& s) const { return s.getPosixString; }
};
struct WindowsBytes {
  const ShortByteString& operator()(const t::WindowsString& s) const { return s.getWindowsString; }
};
}  // namespace locator_types_detail

template <>
struct Semigroup<system_osstring_internal_types_hidden::PosixString>
    : locator_types_detail::StringMonoid<system_osstring_internal_types_hidden::PosixString,
                                         locator_types_detail::PosixBytes> {};
template <>
struct Monoid<system_osstring_internal_types_hidden::PosixString>
    : Semigroup<system_osstring_internal_types_hidden::PosixString> {};
template <>
struct Semigroup<system_osstring_internal_types_hidden::WindowsString>
    : locator_types_detail::StringMonoid<system_osstring_internal_types_hidden::WindowsString,
                                         locator_types_detail::WindowsBytes> {};
template <>
struct Monoid<system_osstring_internal_types_hidden::WindowsString>
    : Semigroup<system_osstring_internal_types_hidden::WindowsString> {};
template <>
struct Semigroup<system_osstring_internal_types_hidden::OsString> {
  using S = system_osstring_internal_types_hidden::OsString;
  static S append(const S& a, const S& b) { return a + b; }
};
template <>
struct Monoid<system_osstring_internal_types_hidden::OsString> {
  using S = system_osstring_internal_types_hidden::OsString;
  static S mempty() { return S{}; }
  template <class Range>
  static S mconcat(const Range& xs) {
    std::vector<ShortByteString> parts;
    for (const S& x : xs) parts.push_back(x.getOsString.getPosixString);
    return S{system_osstring_internal_types_hidden::PosixString{Monoid<ShortByteString>::mconcat(parts)}};
  }
};

// The byte strings show as one string literal of the characters 0 to 255 (Windows: of the units'
// characters); the units as unsigned decimal numbers. No form is parenthesised.
template <>
struct Show<system_osstring_internal_types_hidden::PosixString> {
  static void showsPrec(int, const system_osstring_internal_types_hidden::PosixString& s, String& out) {
    Show<ShortByteString>::showsPrec(0, s.getPosixString, out);
  }
};
template <>
struct Show<system_osstring_internal_types_hidden::OsString> {
  static void showsPrec(int, const system_osstring_internal_types_hidden::OsString& s, String& out) {
    Show<ShortByteString>::showsPrec(0, s.getOsString.getPosixString, out);
  }
};
template <>
struct Show<system_osstring_internal_types_hidden::WindowsString> {
  static void showsPrec(int, const system_osstring_internal_types_hidden::WindowsString& s, String& out) {
    showStringLiteral(system_osstring_internal_types_hidden::windowsUnitsToChars(s), out);
  }
};
template <>
struct Show<system_osstring_internal_types_hidden::PosixChar> {
  static void showsPrec(int, system_osstring_internal_types_hidden::PosixChar c, String& out) {
    Show<Word>::showsPrec(0, c.getPosixChar, out);
  }
};
template <>
struct Show<system_osstring_internal_types_hidden::OsChar> {
  static void showsPrec(int, system_osstring_internal_types_hidden::OsChar c, String& out) {
    Show<Word>::showsPrec(0, c.getOsChar.getPosixChar, out);
  }
};
template <>
struct Show<system_osstring_internal_types_hidden::WindowsChar> {
  static void showsPrec(int, system_osstring_internal_types_hidden::WindowsChar c, String& out) {
    Show<Word>::showsPrec(0, c.getWindowsChar, out);
  }
};

namespace locator_types_detail {
// The annotated expression of a string whose byte list lifted to `bytes`.
Exp liftedPosix(const Exp& bytes);
Exp liftedWindows(const Exp& bytes);
Exp liftedOs(const Exp& bytes);
template <class K, class S>
Of<K, Exp> liftBytes(const ShortByteString& b, Exp (*tree)(const Exp&)) {
  std::vector<Word8> v(b.data(), b.data() + b.size());
  return platform::bind(platform::lift<K>(v), [tree](const Exp& list) { return platform::pure<K>(tree(list)); });
}
}  // namespace locator_types_detail

template <>
struct Lift<system_osstring_internal_types_hidden::PosixString> {
  template <class K>
  static Of<K, Exp> lift(const system_osstring_internal_types_hidden::PosixString& s) {
    return locator_types_detail::liftBytes<K, system_osstring_internal_types_hidden::PosixString>(
        s.getPosixString, &locator_types_detail::liftedPosix);
  }
};
template <>
struct Lift<system_osstring_internal_types_hidden::WindowsString> {
  template <class K>
  static Of<K, Exp> lift(const system_osstring_internal_types_hidden::WindowsString& s) {
    return locator_types_detail::liftBytes<K, system_osstring_internal_types_hidden::WindowsString>(
        s.getWindowsString, &locator_types_detail::liftedWindows);
  }
};
template <>
struct Lift<system_osstring_internal_types_hidden::OsString> {
  template <class K>
  static Of<K, Exp> lift(const system_osstring_internal_types_hidden::OsString& s) {
    return locator_types_detail::liftBytes<K, system_osstring_internal_types_hidden::OsString>(
        s.getOsString.getPosixString, &locator_types_detail::liftedOs);
  }
};

// Reflected as "PosixString" ... in module System.OsString.Internal.Types.Hidden of locator;
// `dataCon()` gives the promoted constructor ("'PosixString" ...).
#define LOCATOR_TYPEABLE(T)            \
  template <>                          \
  struct Typeable<system_osstring_internal_types_hidden::T> { \
    static SomeTypeRep typeRep();      \
    static TyCon dataCon();            \
  }
LOCATOR_TYPEABLE(PosixString);
LOCATOR_TYPEABLE(WindowsString);
LOCATOR_TYPEABLE(OsString);
LOCATOR_TYPEABLE(PosixChar);
LOCATOR_TYPEABLE(WindowsChar);
LOCATOR_TYPEABLE(OsChar);
#undef LOCATOR_TYPEABLE

}  // namespace platform

namespace control_fullforce {
// The full-evaluation interface of Control.Fullforce, declared here so that the implementations
// below cost their users nothing; `rnf` and `force` come with Control/Fullforce.hpp.
template <class T>
struct NFData;
// Every value is fully evaluated once built: its bytes or its number.
template <>
struct NFData<system_osstring_internal_types_hidden::PosixString> {
  static void rnf(const system_osstring_internal_types_hidden::PosixString&) {}
};
template <>
struct NFData<system_osstring_internal_types_hidden::WindowsString> {
  static void rnf(const system_osstring_internal_types_hidden::WindowsString&) {}
};
template <>
struct NFData<system_osstring_internal_types_hidden::OsString> {
  static void rnf(const system_osstring_internal_types_hidden::OsString&) {}
};
template <>
struct NFData<system_osstring_internal_types_hidden::PosixChar> {
  static void rnf(system_osstring_internal_types_hidden::PosixChar) {}
};
template <>
struct NFData<system_osstring_internal_types_hidden::WindowsChar> {
  static void rnf(system_osstring_internal_types_hidden::WindowsChar) {}
};
template <>
struct NFData<system_osstring_internal_types_hidden::OsChar> {
  static void rnf(system_osstring_internal_types_hidden::OsChar) {}
};
}  // namespace control_fullforce
}  // namespace foundry
