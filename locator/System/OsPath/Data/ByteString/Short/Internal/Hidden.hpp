// System.OsPath.Data.ByteString.Short.Internal.Hidden
//
// The byte-array primitives under the 16-bit unit strings: creating, filling, copying and
// trimming arrays, bytes and little-endian 16-bit units at byte offsets, packing and unpacking
// unit lists, the even-length check and the module's error texts, and wide strings (16-bit units
// in raw memory). Offered by System.OsPath.Data.ByteString.Short.Internal.
//
//   #include "System/OsPath/Data/ByteString/Short/Internal.hpp"
//   namespace si = foundry::system_ospath_data_bytestring_short_internal;
//   namespace platform = foundry::platform;
//   auto s = si::packWord16(std::vector<platform::Word16>{0x41, 0x3D0});   // bytes 41 00 D0 03
//   si::unpackWord16(s);                                                  // {0x41, 0x3D0}
//   si::indexWord16Array(si::asBA(s), 2);                                 // 0x3D0
//   si::assertEven(platform::ShortByteString::pack({1, 2, 3}));  // ErrorCall "Uneven number of
//                                                 // bytes: 3. This is not a Word16 bytestream."
//
// A mutable array `MBA<S>` belongs to the state thread S (platform/control/st.hpp) and is written
// through the operations that take its thread's context; `create` and the trimming forms run
// their filling action in a thread of their own and freeze the array without copying. Units are
// read and written byte by byte at byte offsets, so nothing depends on the host's byte order or
// on aligned offsets. Offsets and counts given to the array operations are not checked (the
// ranges must lie within the arrays); sizes that a caller cannot bound (the list forms, the
// wide strings) are. Immutable values may be used from any thread.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <ranges>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/control/st.hpp>
#include <platform/core/base.hpp>
#include <platform/core/callsite.hpp>
#include <platform/core/exception.hpp>
#include <platform/reflect/typeable.hpp>

namespace foundry {
namespace system_ospath_data_bytestring_short_internal_hidden {

// ---- Arrays ---------------------------------------------------------------------------------

// An immutable byte array (constructor `BA#`).
struct BA {
  platform::ShortByteString array;
};
// A mutable byte array of the state thread S (constructor `MBA#`); copies share the array.
template <class S>
struct MBA {
  platform::MutableShortByteString array;
};

// The unit 0.
inline constexpr platform::Word16 _nul = 0;

namespace detail {
[[noreturn]] void negativeSize(std::u32string_view caller);
inline std::size_t byteSize(platform::Int n, std::u32string_view caller) {
  if (n < 0) negativeSize(caller);
  return static_cast<std::size_t>(n);
}
// 2n bytes, or std::bad_alloc when n is negative or 2n overflows.
inline std::size_t unitBytes(platform::Int n) {
  if (n < 0 || static_cast<platform::Word>(n) > static_cast<platform::Word>(
                                                    std::numeric_limits<platform::Int>::max()) / 2) {
    throw std::bad_alloc();
  }
  return static_cast<std::size_t>(n) * 2;
}
// Raises the uneven-bytes failure for the byte count.
[[noreturn]] void unevenBytes(std::size_t count);
// Raises the list-length failure of the counted packers.
[[noreturn]] void packCountMismatch(std::u32string_view f);
}  // namespace detail

// A new array of n bytes, contents not initialised. A negative n raises ErrorCall
// "newByteArray: negative size".
template <class S>
[[nodiscard]] MBA<S> newByteArray(platform::STThread<S>, platform::Int n) {
  return MBA<S>{platform::MutableShortByteString(detail::byteSize(n, U"newByteArray"))};
}
// The same; the platform's arrays never move.
template <class S>
[[nodiscard]] MBA<S> newPinnedByteArray(platform::STThread<S>, platform::Int n) {
  return MBA<S>{platform::MutableShortByteString(detail::byteSize(n, U"newPinnedByteArray"))};
}
// The same array as immutable, without a copy; the thread writes it no more.
template <class S>
[[nodiscard]] BA unsafeFreezeByteArray(platform::STThread<S>, const MBA<S>& m) {
  return BA{m.array.unsafeFreeze()};
}
// The array of a short byte string.
[[nodiscard]] inline BA asBA(const platform::ShortByteString& s) { return BA{s}; }

// The n-byte array that fill(st, mba) fills, not copied.
template <class F>
[[nodiscard]] platform::ShortByteString create(platform::Int n, F&& fill) {
  return platform::runST([&](auto st) {
    auto m = newByteArray(st, n);
    fill(st, m);
    return m.array.unsafeFreeze();
  });
}
// fill(st, mba) fills an n-byte array and gives (used length u, extra value): the array itself
// when u is n or more, else a copy of its first u bytes, with the extra value.
template <class F>
[[nodiscard]] auto createAndTrim(platform::Int n, F&& fill) {
  return platform::runST([&](auto st) {
    auto m = newByteArray(st, n);
    auto [u, x] = fill(st, m);
    return std::pair(m.array.freezePrefix(detail::byteSize(u, U"createAndTrim")), std::move(x));
  });
}
// The same for a filling that gives the used length alone.
template <class F>
[[nodiscard]] platform::ShortByteString createAndTrimPrime(platform::Int n, F&& fill) {
  return platform::runST([&](auto st) {
    auto m = newByteArray(st, n);
    platform::Int u = fill(st, m);
    return m.array.freezePrefix(detail::byteSize(u, U"createAndTrim'"));
  });
}
// Two arrays of p and q bytes filled by one action giving (u, v), each trimmed by the same rule,
// the first before the second.
template <class F>
[[nodiscard]] std::pair<platform::ShortByteString, platform::ShortByteString>
createAndTrimPrimePrime(platform::Int p, platform::Int q, F&& fill) {
  return platform::runST([&](auto st) {
    auto a = newByteArray(st, p);
    auto b = newByteArray(st, q);
    auto [u, v] = fill(st, a, b);
    platform::ShortByteString first = a.array.freezePrefix(detail::byteSize(u, U"createAndTrim''"));
    platform::ShortByteString second = b.array.freezePrefix(detail::byteSize(v, U"createAndTrim''"));
    return std::pair(std::move(first), std::move(second));
  });
}

// Copies n bytes from src at so to dst at d.
template <class S>
void copyByteArray(platform::STThread<S>, const BA& src, platform::Int so, const MBA<S>& dst,
                   platform::Int d, platform::Int n) {
  if (n > 0) std::memcpy(dst.array.data() + d, src.array.data() + so, static_cast<std::size_t>(n));
}
// Copies n bytes between mutable arrays; the ranges may overlap within one array.
template <class S>
void copyMutableByteArray(platform::STThread<S>, const MBA<S>& src, platform::Int so,
                          const MBA<S>& dst, platform::Int d, platform::Int n) {
  if (n > 0) std::memmove(dst.array.data() + d, src.array.data() + so, static_cast<std::size_t>(n));
}
// Copies n bytes from raw memory to dst at d.
template <class S>
void copyAddrToByteArray(platform::STThread<S>, const void* src, const MBA<S>& dst,
                         platform::Int d, platform::Int n) {
  if (n > 0) std::memcpy(dst.array.data() + d, src, static_cast<std::size_t>(n));
}
// Sets n bytes from offset o to the low 8 bits of value.
template <class S>
void setByteArray(platform::STThread<S>, const MBA<S>& m, platform::Int o, platform::Int n,
                  platform::Int value) {
  if (n > 0) std::memset(m.array.data() + o, static_cast<int>(value & 0xFF), static_cast<std::size_t>(n));
}
// The byte at offset i.
[[nodiscard]] inline platform::Word8 indexWord8Array(const BA& a, platform::Int i) {
  return a.array.data()[i];
}
// 0 when the ranges start at one address (nothing read), else the byte-wise comparison of n bytes:
// negative, 0 or positive.
[[nodiscard]] inline platform::Int compareByteArraysOff(const BA& a, platform::Int ao, const BA& b,
                                                        platform::Int bo, platform::Int n) {
  const platform::Word8* p = a.array.data() + ao;
  const platform::Word8* q = b.array.data() + bo;
  if (p == q || n <= 0) return 0;
  return std::memcmp(p, q, static_cast<std::size_t>(n));
}

// ---- 16-bit units ---------------------------------------------------------------------------

// low + 256 high (`decodeWord16LE#`).
[[nodiscard]] constexpr platform::Word16 decodeWord16LE(platform::Word8 lo, platform::Word8 hi) noexcept {
  return static_cast<platform::Word16>(lo | (hi << 8));
}
// The two bytes (low, high) of a unit (`encodeWord16LE#`).
[[nodiscard]] constexpr std::pair<platform::Word8, platform::Word8> encodeWord16LE(
    platform::Word16 w) noexcept {
  return {static_cast<platform::Word8>(w & 0xFF), static_cast<platform::Word8>(w >> 8)};
}
// The unit of bytes i and i + 1.
[[nodiscard]] inline platform::Word16 indexWord16Array(const BA& a, platform::Int i) {
  const platform::Word8* p = a.array.data() + i;
  return decodeWord16LE(p[0], p[1]);
}
// Writes the unit's low byte at i and its high byte at i + 1.
template <class S>
void writeWord16Array(platform::STThread<S>, const MBA<S>& m, platform::Int i, platform::Word16 w) {
  platform::Word8* p = m.array.data() + i;
  p[0] = static_cast<platform::Word8>(w & 0xFF);
  p[1] = static_cast<platform::Word8>(w >> 8);
}
// The character whose code is the unit.
[[nodiscard]] constexpr platform::Char word16ToChar(platform::Word16 w) noexcept {
  return static_cast<platform::Char>(w);
}
// The Unicode white-space test of the unit's character.
[[nodiscard]] bool isSpace(platform::Word16 w) noexcept;

// The even-length test: s itself when its byte count is even. Failure: an odd count raises
// ErrorCall "Uneven number of bytes: <count>. This is not a Word16 bytestream." with the one
// call-site entry "error" (line 444, columns 17 to 22).
inline const platform::ShortByteString& assertEven(const platform::ShortByteString& s) {
  if (s.size() % 2 != 0) detail::unevenBytes(s.size());
  return s;
}

// The units of s, first first. Failure: an odd byte count raises the `assertEven` failure.
[[nodiscard]] std::vector<platform::Word16> unpackWord16(const platform::ShortByteString& s);

namespace detail {
template <class R>
concept UnitRange = std::ranges::input_range<R> &&
                    std::convertible_to<std::ranges::range_reference_t<R>, platform::Word16>;
// Writes the units of xs from byte offset 0 upwards (or from `bytes` - 2 downwards), at most
// `units` of them; the number of units the list held, counting one past the room.
template <class R>
platform::Int writeUnits(platform::Word8* p, std::size_t units, R&& xs, bool reverse) {
  platform::Int k = 0;
  for (auto&& x : xs) {
    if (static_cast<std::size_t>(k) == units) return k + 1;
    platform::Word16 w = static_cast<platform::Word16>(x);
    std::size_t o = reverse ? (units - 1 - static_cast<std::size_t>(k)) * 2 : static_cast<std::size_t>(k) * 2;
    p[o] = static_cast<platform::Word8>(w & 0xFF);
    p[o + 1] = static_cast<platform::Word8>(w >> 8);
    ++k;
  }
  return k;
}
template <class R>
platform::ShortByteString packCounted(R&& xs, bool reverse) {
  if constexpr (std::ranges::forward_range<R>) {
    std::size_t units = static_cast<std::size_t>(std::ranges::distance(xs));
    std::size_t bytes = unitBytes(static_cast<platform::Int>(units));
    return platform::ShortByteString::create(bytes, [&](platform::Word8* p) {
      writeUnits(p, units, xs, reverse);
    });
  } else {
    std::vector<platform::Word16> v;
    for (auto&& x : xs) v.push_back(static_cast<platform::Word16>(x));
    return packCounted(v, reverse);
  }
}
template <class R>
platform::ShortByteString packGiven(std::u32string_view f, std::size_t bytes, R&& xs, bool reverse) {
  std::size_t units = bytes / 2;
  return platform::ShortByteString::create(bytes, [&](platform::Word8* p) {
    if (static_cast<std::size_t>(writeUnits(p, units, xs, reverse)) != units || bytes % 2 != 0) {
      packCountMismatch(f);
    }
  });
}
}  // namespace detail

// The units in list order, two bytes each, low byte first. The list is counted first.
template <detail::UnitRange R>
[[nodiscard]] platform::ShortByteString packWord16(R&& xs) {
  return detail::packCounted(std::forward<R>(xs), false);
}
[[nodiscard]] inline platform::ShortByteString packWord16(std::initializer_list<platform::Word16> xs) {
  return detail::packCounted(xs, false);
}
// As `packWord16` into 2n bytes. Failure: a list that does not hold exactly n units raises
// ErrorCall "System.OsPath.Data.ByteString.Short.packLenWord16: list length does not match the
// count"; a count whose byte size overflows raises std::bad_alloc before anything is allocated.
template <detail::UnitRange R>
[[nodiscard]] platform::ShortByteString packLenWord16(platform::Int n, R&& xs) {
  return detail::packGiven(U"packLenWord16", detail::unitBytes(n), std::forward<R>(xs), false);
}
// The units in reverse list order.
template <detail::UnitRange R>
[[nodiscard]] platform::ShortByteString packWord16Rev(R&& xs) {
  return detail::packCounted(std::forward<R>(xs), true);
}
[[nodiscard]] inline platform::ShortByteString packWord16Rev(std::initializer_list<platform::Word16> xs) {
  return detail::packCounted(xs, true);
}
// As `packWord16Rev` into b bytes (b counts bytes). Failure: a list that does not hold exactly
// b/2 units, or an odd b, raises the list-length failure of `packLenWord16` naming
// "packLenWord16Rev"; a negative b raises ErrorCall "packLenWord16Rev: negative size".
template <detail::UnitRange R>
[[nodiscard]] platform::ShortByteString packLenWord16Rev(platform::Int b, R&& xs) {
  return detail::packGiven(U"packLenWord16Rev", detail::byteSize(b, U"packLenWord16Rev"),
                           std::forward<R>(xs), true);
}

// The index (in units) of the first unit passing k, or the unit count. Failure: an odd byte
// count raises the `assertEven` failure before k is applied.
template <class P>
[[nodiscard]] platform::Int findIndexOrLength(P&& k, const platform::ShortByteString& s) {
  assertEven(s);
  const platform::Word8* p = s.data();
  std::size_t n = s.size();
  for (std::size_t o = 0; o < n; o += 2) {
    if (k(decodeWord16LE(p[o], p[o + 1]))) return static_cast<platform::Int>(o / 2);
  }
  return static_cast<platform::Int>(n / 2);
}
// 1 + the index (in units) of the last unit passing k, or 0. The count is not checked: for an
// odd count the units read are the byte pairs counted back from the last byte.
template <class P>
[[nodiscard]] platform::Int findFromEndUntil(P&& k, const platform::ShortByteString& s) {
  const platform::Word8* p = s.data();
  for (platform::Int o = s.length() - 2; o >= 0; o -= 2) {
    if (k(decodeWord16LE(p[o], p[o + 1]))) return o / 2 + 1;
  }
  return 0;
}

// ---- Errors ---------------------------------------------------------------------------------

// "System.OsPath.Data.ByteString.Short." f ": " m.
[[nodiscard]] platform::String moduleErrorMsg(std::u32string_view f, std::u32string_view m);
// Raises ErrorCall `moduleErrorMsg(f, m)`, with the entry "error" (line 454, columns 23 to 28)
// in front of cs unless it is frozen.
[[noreturn]] void moduleError(const platform::CallSiteStack& cs, std::u32string_view f,
                              std::u32string_view m);
// `moduleError` of f and "empty ShortByteString", with the entry "moduleError" (line 450,
// columns 21 to 32) pushed first.
[[noreturn]] void errorEmptySBS(const platform::CallSiteStack& cs, std::u32string_view f);
// Raises the I/O error of kind user error with description `moduleErrorMsg(f, m)` and nothing
// else.
[[noreturn]] void moduleErrorIO(std::u32string_view f, std::u32string_view m);

// ---- Wide strings ---------------------------------------------------------------------------

// A wide string with its count of units.
using CWStringLen = std::pair<platform::Word16*, platform::Int>;

// The units of s, then the unit 0, in memory from `malloc` (the caller frees it). Failure: an odd
// byte count raises the `assertEven` failure; no memory raises the platform's allocation
// failure (IOException, kind resource exhausted, location "newCWString").
[[nodiscard]] platform::Word16* newCWString(const platform::ShortByteString& s);

namespace detail {
// A temporary 2-byte aligned copy of the units of s, with a final 0 unit when terminated.
class WideCopy {
 public:
  WideCopy(const platform::ShortByteString& s, bool terminated);
  WideCopy(const WideCopy&) = delete;
  WideCopy& operator=(const WideCopy&) = delete;
  ~WideCopy();
  [[nodiscard]] platform::Word16* data() const noexcept { return p_; }
  [[nodiscard]] platform::Int units() const noexcept { return n_; }

 private:
  platform::Word16* p_;
  platform::Int n_;
};
}  // namespace detail

// Runs act(p) on a temporary terminated copy of the units of s (valid while act runs) and gives
// its result. Failure: an odd byte count raises the `assertEven` failure first.
template <class F>
decltype(auto) useAsCWString(const platform::ShortByteString& s, F&& act) {
  detail::WideCopy c(s, true);
  return std::forward<F>(act)(c.data());
}
// Runs act((p, n)) on a temporary unterminated copy of the n units of s. Failure: as
// `useAsCWString`.
template <class F>
decltype(auto) useAsCWStringLen(const platform::ShortByteString& s, F&& act) {
  detail::WideCopy c(s, false);
  return std::forward<F>(act)(CWStringLen(c.data(), c.units()));
}
// The string of the n units at p, all read now; empty for n of 0 or less.
[[nodiscard]] platform::ShortByteString packCWStringLen(std::pair<const platform::Word16*, platform::Int> pn);
// The string of the units at p before the first 0 unit.
[[nodiscard]] platform::ShortByteString packCWString(const platform::Word16* p);

}  // namespace system_ospath_data_bytestring_short_internal_hidden

namespace platform {
// Reflected as "BA" and "MBA" in module System.OsPath.Data.ByteString.Short.Internal.Hidden of
// locator, with the constructors "'BA#" and "'MBA#" (`dataCon()`); `MBA` has the state thread's
// tag as its one argument.
template <>
struct Typeable<system_ospath_data_bytestring_short_internal_hidden::BA> {
  static SomeTypeRep typeRep();
  static TyCon dataCon();
};
template <>
struct TypeableCon<system_ospath_data_bytestring_short_internal_hidden::MBA> {
  static TyCon tyCon();
  static TyCon dataCon();
};
}  // namespace platform
}  // namespace foundry
