// System.OsPath.Data.ByteString.Short.Word16.Hidden
//
// List-like operations over a short byte string read as little-endian 16-bit units (the content
// of a `WindowsString`): building, single units, cuts by count and by predicate, mapping and
// reversing, filtering, splitting, substring search, membership and index search, and folds.
// Offered by System.OsPath.Data.ByteString.Short.Word16.
//
//   #include "System/OsPath/Data/ByteString/Short/Word16.hpp"
//   namespace w = foundry::system_ospath_data_bytestring_short_word16;
//   namespace platform = foundry::platform;
//   auto s = w::pack({0x61, 0x5C, 0x62});             // "a\b" as units
//   w::split(0x5C, s);                                // {[0x61], [0x62]}
//   w::break_([](platform::Word16 u) { return u == 0x5C; }, s);   // ([0x61], [0x5C, 0x62])
//   w::head(platform::CallSiteStack(), w::pack({}));  // ErrorCall "System.OsPath.Data.
//                                                     //   ByteString.Short.last: empty ShortByteString"
//
// Lengths, counts and indices are in units. Every operation that reads units first checks that
// the byte count is even, before reading a unit or applying a function argument (unless its
// comment says otherwise), and raises ErrorCall "Uneven number of bytes: <count>. This is not a
// Word16 bytestream." (the failure of `assertEven`) for an odd count. Results are the argument
// itself, the shared empty string, or fresh arrays of exactly their size; results that a caller
// would examine later (`splitAt`, `uncons`) are built at once, so their failures are raised at
// the call. The operations taking a `platform::CallSiteStack` add their entries to it before
// raising (unless it is frozen). `break` is a C++ keyword: it is `break_`. Functions given to
// an operation are applied to one unit at a time, at most once per unit; their failures pass
// through. Everything here may run on any number of threads at once.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/callsite.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>

#include "System/OsPath/Data/ByteString/Short/Internal/Hidden.hpp"

namespace foundry::system_ospath_data_bytestring_short_word16_hidden {

namespace detail {
namespace si = system_ospath_data_bytestring_short_internal_hidden;
inline platform::Word16 at(const platform::ShortByteString& s, std::size_t k) {
  return si::decodeWord16LE(s.data()[2 * k], s.data()[2 * k + 1]);
}
inline std::size_t units(const platform::ShortByteString& s) {
  si::assertEven(s);
  return s.size() / 2;
}
// The bytes [from, to) of s: s itself when that is all of it, the shared empty string when none.
platform::ShortByteString slice(const platform::ShortByteString& s, std::size_t from, std::size_t to);
// The pieces of s (n units) between its `seps` separator units, which are dropped; next(k) is
// the position of the first separator at k or after it. s itself when there is none, else
// fresh arrays (empty pieces: the shared empty string) made from one allocation.
template <class Next>
std::vector<platform::ShortByteString> piecesBetween(const platform::ShortByteString& s,
                                                     std::size_t n, std::size_t seps, Next next) {
  std::vector<platform::ShortByteString> out;
  if (seps == 0) {
    out.push_back(s);
    return out;
  }
  out.reserve(seps + 1);
  platform::ShortByteString::Batch batch(seps + 1, s.size() - 2 * seps);
  std::size_t start = 0;
  for (std::size_t i = 0; i < seps; ++i) {
    const std::size_t k = next(start);
    out.push_back(batch.copy(s.data() + 2 * start, 2 * (k - start)));
    start = k + 1;
  }
  out.push_back(batch.copy(s.data() + 2 * start, 2 * (n - start)));
  return out;
}
// The unit at k, with the fixed call-site stacks of `find` (an index always in range).
platform::Word16 indexForFind(const platform::ShortByteString& s, platform::Int k);
[[noreturn]] void foldl1PrimeEmpty(const platform::CallSiteStack& cs);
[[noreturn]] void foldr1PrimeEmpty(const platform::CallSiteStack& cs);
[[noreturn]] void emptyFold(const char32_t* which);
}  // namespace detail

// ---- Building -------------------------------------------------------------------------------

// The string of one unit.
[[nodiscard]] platform::ShortByteString singleton(platform::Word16 w);
// The units in list order (`packWord16`).
template <class R>
[[nodiscard]] platform::ShortByteString pack(R&& xs) {
  return detail::si::packWord16(std::forward<R>(xs));
}
[[nodiscard]] inline platform::ShortByteString pack(std::initializer_list<platform::Word16> xs) {
  return detail::si::packWord16(xs);
}
// The units first to last (`unpackWord16`). Checks the count.
[[nodiscard]] std::vector<platform::Word16> unpack(const platform::ShortByteString& s);
// w, then the units of s. Checks the count.
[[nodiscard]] platform::ShortByteString cons(platform::Word16 w, const platform::ShortByteString& s);
// The units of s, then w. Checks the count.
[[nodiscard]] platform::ShortByteString snoc(const platform::ShortByteString& s, platform::Word16 w);
// n copies of w; empty for n of 0 or less. Failure: a byte size beyond memory raises
// std::bad_alloc before anything is allocated.
[[nodiscard]] platform::ShortByteString replicate(platform::Int n, platform::Word16 w);
// The units that f yields from the seed (f(seed) gives std::optional<std::pair<Word16, Seed>>),
// in order, until it gives nothing. Never ends if f never does.
template <class F, class A>
[[nodiscard]] platform::ShortByteString unfoldr(F&& f, A seed) {
  std::vector<platform::Word16> out;
  while (true) {
    auto r = f(static_cast<const A&>(seed));
    if (!r) break;
    out.push_back(static_cast<platform::Word16>(r->first));
    seed = std::move(r->second);
  }
  return detail::si::packWord16(out);
}
// At most n units that f yields, and the next seed when the bound stopped the unfolding (nothing
// when f did). f is not applied for n of 0 or less. Failure: as `replicate` for the bound.
template <class F, class A>
[[nodiscard]] std::pair<platform::ShortByteString, std::optional<A>> unfoldrN(platform::Int n, F&& f,
                                                                              A seed) {
  if (n < 0) return {platform::ShortByteString(), std::optional<A>(std::move(seed))};
  std::size_t bytes = detail::si::detail::unitBytes(n);
  if (n == 0) {
    platform::whnf(seed);
    return {platform::ShortByteString(), std::optional<A>(std::move(seed))};
  }
  platform::MutableShortByteString m(bytes);
  platform::whnf(seed);
  platform::Word8* p = m.data();
  platform::Int k = 0;
  while (true) {
    auto r = f(static_cast<const A&>(seed));
    if (!r) return {m.freezePrefix(static_cast<std::size_t>(k) * 2), std::nullopt};
    platform::Word16 w = static_cast<platform::Word16>(r->first);
    p[2 * k] = static_cast<platform::Word8>(w & 0xFF);
    p[2 * k + 1] = static_cast<platform::Word8>(w >> 8);
    seed = std::move(r->second);
    platform::whnf(seed);
    if (++k == n) return {m.unsafeFreeze(), std::optional<A>(std::move(seed))};
  }
}

// ---- Length and single units ----------------------------------------------------------------

// The length in units. Checks the count.
[[nodiscard]] platform::Int numWord16(const platform::ShortByteString& s);
// The first unit. Failure: empty raises ErrorCall "System.OsPath.Data.ByteString.Short.last:
// empty ShortByteString" (the name is "last").
[[nodiscard]] platform::Word16 head(const platform::CallSiteStack& cs, const platform::ShortByteString& s);
// The last unit. Failure: as `head`.
[[nodiscard]] platform::Word16 last(const platform::CallSiteStack& cs, const platform::ShortByteString& s);
// All units but the first. Failure: empty raises "System.OsPath.Data.ByteString.Short.tail:
// empty ShortByteString".
[[nodiscard]] platform::ShortByteString tail(const platform::CallSiteStack& cs,
                                             const platform::ShortByteString& s);
// All units but the last. Failure: as `tail` (the name is "tail").
[[nodiscard]] platform::ShortByteString init(const platform::CallSiteStack& cs,
                                             const platform::ShortByteString& s);
// (first unit, the rest), or nothing for the empty string.
[[nodiscard]] std::optional<std::pair<platform::Word16, platform::ShortByteString>> uncons(
    const platform::ShortByteString& s);
// (first, second, the rest), or nothing for fewer than 2 units.
[[nodiscard]] std::optional<std::tuple<platform::Word16, platform::Word16, platform::ShortByteString>>
uncons2(const platform::ShortByteString& s);
// (all units but the last, the last), or nothing for the empty string.
[[nodiscard]] std::optional<std::pair<platform::ShortByteString, platform::Word16>> unsnoc(
    const platform::ShortByteString& s);
// Unit i. Failure: i out of range raises "System.OsPath.Data.ByteString.Short.index: error in
// array index: <i> not in range [0..<length>]".
[[nodiscard]] platform::Word16 index(const platform::CallSiteStack& cs, const platform::ShortByteString& s,
                                     platform::Int i);
// Unit i, or nothing out of range; a negative i is answered without looking at s.
[[nodiscard]] std::optional<platform::Word16> indexMaybe(const platform::ShortByteString& s, platform::Int i);
// `!?`: `indexMaybe`.
[[nodiscard]] inline std::optional<platform::Word16> atMaybe(const platform::ShortByteString& s,
                                                             platform::Int i) {
  return indexMaybe(s, i);
}

// ---- Cutting by count -----------------------------------------------------------------------

// The first n units (empty for n of 0 or less, s for n at or beyond the length).
[[nodiscard]] platform::ShortByteString take(platform::Int n, const platform::ShortByteString& s);
// The last n units.
[[nodiscard]] platform::ShortByteString takeEnd(platform::Int n, const platform::ShortByteString& s);
// All units after the first n.
[[nodiscard]] platform::ShortByteString drop(platform::Int n, const platform::ShortByteString& s);
// All units before the last n.
[[nodiscard]] platform::ShortByteString dropEnd(platform::Int n, const platform::ShortByteString& s);
// (take n, drop n). Checks the count for every n.
[[nodiscard]] std::pair<platform::ShortByteString, platform::ShortByteString> splitAt(
    platform::Int n, const platform::ShortByteString& s);

// ---- Cutting by predicate -------------------------------------------------------------------

// The longest prefix whose units satisfy p.
template <class P>
[[nodiscard]] platform::ShortByteString takeWhile(P&& p, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  std::size_t k = 0;
  while (k < n && p(detail::at(s, k))) ++k;
  return take(static_cast<platform::Int>(k), s);
}
// s without that prefix.
template <class P>
[[nodiscard]] platform::ShortByteString dropWhile(P&& p, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  std::size_t k = 0;
  while (k < n && p(detail::at(s, k))) ++k;
  return drop(static_cast<platform::Int>(k), s);
}
// The longest suffix whose units satisfy p. The count is checked by the final cut, after the
// scan: on an odd count p sees the byte pairs counted back from the last byte.
template <class P>
[[nodiscard]] platform::ShortByteString takeWhileEnd(P&& p, const platform::ShortByteString& s) {
  platform::Int o = s.length() - 2;
  for (; o >= 0; o -= 2) {
    if (!p(detail::si::decodeWord16LE(s.data()[o], s.data()[o + 1]))) break;
  }
  return drop(o < 0 ? 0 : o / 2 + 1, s);
}
// s without that suffix.
template <class P>
[[nodiscard]] platform::ShortByteString dropWhileEnd(P&& p, const platform::ShortByteString& s) {
  std::size_t k = detail::units(s);
  while (k > 0 && p(detail::at(s, k - 1))) --k;
  return take(static_cast<platform::Int>(k), s);
}
// (the units before the first that satisfies p, the rest); (s, empty) when none does.
template <class P>
[[nodiscard]] std::pair<platform::ShortByteString, platform::ShortByteString> break_(
    P&& p, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  std::size_t k = 0;
  while (k < n && !p(detail::at(s, k))) ++k;
  return splitAt(static_cast<platform::Int>(k), s);
}
// `break_` of the negation of p.
template <class P>
[[nodiscard]] std::pair<platform::ShortByteString, platform::ShortByteString> span(
    P&& p, const platform::ShortByteString& s) {
  detail::units(s);
  return break_([&](platform::Word16 w) { return !p(w); }, s);
}
// (the units up to and including the last that satisfies p, the rest); (empty, s) when none.
template <class P>
[[nodiscard]] std::pair<platform::ShortByteString, platform::ShortByteString> breakEnd(
    P&& p, const platform::ShortByteString& s) {
  std::size_t k = detail::units(s);
  while (k > 0 && !p(detail::at(s, k - 1))) --k;
  return splitAt(static_cast<platform::Int>(k), s);
}
// (the units up to and including the last that fails p, the longest suffix satisfying p).
template <class P>
[[nodiscard]] std::pair<platform::ShortByteString, platform::ShortByteString> spanEnd(
    P&& p, const platform::ShortByteString& s) {
  std::size_t k = detail::units(s);
  while (k > 0 && p(detail::at(s, k - 1))) --k;
  return splitAt(static_cast<platform::Int>(k), s);
}

// ---- Mapping and reversing ------------------------------------------------------------------

// f applied to every unit, first to last.
template <class F>
[[nodiscard]] platform::ShortByteString map(F&& f, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) return s;
  return platform::ShortByteString::create(s.size(), [&](platform::Word8* out) {
    for (std::size_t k = 0; k < n; ++k) {
      platform::Word16 w = static_cast<platform::Word16>(f(detail::at(s, k)));
      out[2 * k] = static_cast<platform::Word8>(w & 0xFF);
      out[2 * k + 1] = static_cast<platform::Word8>(w >> 8);
    }
  });
}
// The units in reverse order (each unit's two bytes keep their order).
[[nodiscard]] platform::ShortByteString reverse(const platform::ShortByteString& s);

// ---- Filtering, partitioning and splitting --------------------------------------------------

// The units satisfying p, in order; s itself when it is empty.
template <class P>
[[nodiscard]] platform::ShortByteString filter(P&& p, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) return s;
  platform::MutableShortByteString m(s.size());
  std::size_t kept = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (p(detail::at(s, k))) {
      std::memcpy(m.data() + 2 * kept, s.data() + 2 * k, 2);
      ++kept;
    }
  }
  return kept == 0 ? platform::ShortByteString() : m.freezePrefix(2 * kept);
}
// (the units satisfying p, the others), each in order; (s, s) for the empty string.
template <class P>
[[nodiscard]] std::pair<platform::ShortByteString, platform::ShortByteString> partition(
    P&& p, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) return {s, s};
  platform::MutableShortByteString yes(s.size());
  platform::MutableShortByteString no(s.size());
  std::size_t a = 0;
  std::size_t b = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (p(detail::at(s, k))) {
      std::memcpy(yes.data() + 2 * a++, s.data() + 2 * k, 2);
    } else {
      std::memcpy(no.data() + 2 * b++, s.data() + 2 * k, 2);
    }
  }
  platform::ShortByteString first = a == 0 ? platform::ShortByteString() : yes.freezePrefix(2 * a);
  platform::ShortByteString second = b == 0 ? platform::ShortByteString() : no.freezePrefix(2 * b);
  return {std::move(first), std::move(second)};
}
// The pieces between the units satisfying p (dropped): k separators give k + 1 pieces; the empty
// string gives none.
template <class P>
[[nodiscard]] std::vector<platform::ShortByteString> splitWith(P&& p, const platform::ShortByteString& s) {
  // One pass finds the separators; each piece is then cut from s once, every piece from one
  // allocation (the rest after a separator is never copied, as a `tail` of each remainder
  // would, which costs time quadratic in the number of pieces).
  std::size_t n = detail::units(s);
  if (n == 0) return {};
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < n; ++k)
    if (p(detail::at(s, k))) at.push_back(k);
  std::size_t i = 0;
  return detail::piecesBetween(s, n, at.size(), [&](std::size_t) { return at[i++]; });
}
// `splitWith` at units equal to w.
[[nodiscard]] std::vector<platform::ShortByteString> split(platform::Word16 w,
                                                           const platform::ShortByteString& s);

// ---- Substring search -----------------------------------------------------------------------

// (the units before the first occurrence of the pattern at a unit position, the rest); (source,
// empty) when there is none. The source's count is checked only when an occurrence is found.
[[nodiscard]] std::pair<platform::ShortByteString, platform::ShortByteString> breakSubstring(
    const platform::ShortByteString& pattern, const platform::ShortByteString& source);
// Whether the pattern occurs at a unit position; true for an empty pattern without a look at the
// source. Checks the source's count only on a match.
[[nodiscard]] bool isInfixOf(const platform::ShortByteString& pattern,
                             const platform::ShortByteString& source);

// ---- Membership and index search ------------------------------------------------------------

[[nodiscard]] bool elem(platform::Word16 w, const platform::ShortByteString& s);
[[nodiscard]] std::optional<platform::Int> elemIndex(platform::Word16 w, const platform::ShortByteString& s);
[[nodiscard]] std::vector<platform::Int> elemIndices(platform::Word16 w, const platform::ShortByteString& s);
[[nodiscard]] platform::Int count(platform::Word16 w, const platform::ShortByteString& s);

template <class P>
[[nodiscard]] std::optional<platform::Int> findIndex(P&& p, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  for (std::size_t k = 0; k < n; ++k) {
    if (p(detail::at(s, k))) return static_cast<platform::Int>(k);
  }
  return std::nullopt;
}
template <class P>
[[nodiscard]] std::vector<platform::Int> findIndices(P&& p, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  std::vector<platform::Int> out;
  for (std::size_t k = 0; k < n; ++k) {
    if (p(detail::at(s, k))) out.push_back(static_cast<platform::Int>(k));
  }
  return out;
}
template <class P>
[[nodiscard]] std::optional<platform::Word16> find(P&& p, const platform::ShortByteString& s) {
  std::optional<platform::Int> k = findIndex(p, s);
  if (!k) return std::nullopt;
  return detail::indexForFind(s, *k);
}
template <class P>
[[nodiscard]] bool all(P&& p, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  for (std::size_t k = 0; k < n; ++k) {
    if (!p(detail::at(s, k))) return false;
  }
  return true;
}
template <class P>
[[nodiscard]] bool any(P&& p, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  for (std::size_t k = 0; k < n; ++k) {
    if (p(detail::at(s, k))) return true;
  }
  return false;
}

// ---- Folds ----------------------------------------------------------------------------------

// f(...f(f(z, u0), u1)..., un-1).
template <class F, class B>
[[nodiscard]] B foldl(F&& f, B z, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  for (std::size_t k = 0; k < n; ++k) z = f(std::move(z), detail::at(s, k));
  return z;
}
// As `foldl`, the accumulator evaluated at each step; z is evaluated before the count is checked.
template <class F, class B>
[[nodiscard]] B foldlPrime(F&& f, B z, const platform::ShortByteString& s) {
  platform::whnf(z);
  std::size_t n = detail::units(s);
  for (std::size_t k = 0; k < n; ++k) {
    z = f(std::move(z), detail::at(s, k));
    platform::whnf(z);
  }
  return z;
}
// f(u0, f(u1, ... f(un-1, z))). A function taking `platform::Lazy<B>` as its second argument gets
// the fold of the later units deferred (computed only if it forces it, a force nesting on the
// growing stack: `platform::lazyFoldr`); any other f runs in a loop from the right.
template <class F, class B>
[[nodiscard]] B foldr(F&& f, B z, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  if constexpr (std::is_invocable_v<F&, platform::Word16, platform::Lazy<B>>) {
    return platform::lazyFoldr(
        platform::IndexWalk{n},
        [g = std::decay_t<F>(std::forward<F>(f)), s](std::size_t k,
                                                     const platform::Lazy<B>& rest) mutable -> B {
          return g(detail::at(s, k), rest);
        },
        std::move(z));
  } else {
    for (std::size_t k = n; k-- > 0;) z = f(detail::at(s, k), std::move(z));
    return z;
  }
}
// As the loop form of `foldr`, each result evaluated before the next application.
template <class F, class B>
[[nodiscard]] B foldrPrime(F&& f, B z, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  for (std::size_t k = n; k-- > 0;) {
    z = f(detail::at(s, k), std::move(z));
    platform::whnf(z);
  }
  return z;
}
// `foldl` from the first unit. Failure: empty raises ErrorCall "foldl1: empty structure".
template <class F>
[[nodiscard]] platform::Word16 foldl1(F&& f, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) detail::emptyFold(U"foldl1");
  platform::Word16 z = detail::at(s, 0);
  for (std::size_t k = 1; k < n; ++k) z = static_cast<platform::Word16>(f(z, detail::at(s, k)));
  return z;
}
// As `foldl1`, the accumulator evaluated at each step. Failure: empty raises ErrorCall
// "foldl1': empty structure" with the entry "foldl1'" in front of cs.
template <class F>
[[nodiscard]] platform::Word16 foldl1Prime(const platform::CallSiteStack& cs, F&& f,
                                           const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) detail::foldl1PrimeEmpty(cs);
  platform::Word16 z = detail::at(s, 0);
  for (std::size_t k = 1; k < n; ++k) z = static_cast<platform::Word16>(f(z, detail::at(s, k)));
  return z;
}
// `foldr` from the last unit. Failure: empty raises ErrorCall "foldr1: empty structure".
template <class F>
[[nodiscard]] platform::Word16 foldr1(F&& f, const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) detail::emptyFold(U"foldr1");
  platform::Word16 z = detail::at(s, n - 1);
  for (std::size_t k = n - 1; k-- > 0;) z = static_cast<platform::Word16>(f(detail::at(s, k), z));
  return z;
}
// `foldrPrime` from the last unit. Failure: empty raises "System.OsPath.Data.ByteString.Short.
// foldr1': empty ShortByteString".
template <class F>
[[nodiscard]] platform::Word16 foldr1Prime(const platform::CallSiteStack& cs, F&& f,
                                           const platform::ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) detail::foldr1PrimeEmpty(cs);
  platform::Word16 z = detail::at(s, n - 1);
  for (std::size_t k = n - 1; k-- > 0;) z = static_cast<platform::Word16>(f(detail::at(s, k), z));
  return z;
}

}  // namespace foundry::system_ospath_data_bytestring_short_word16_hidden
