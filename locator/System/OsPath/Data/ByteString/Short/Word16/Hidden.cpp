/*
 * Implements list-like operations on byte strings read as little-endian 16-bit units. Positions
 * and counts are in units at the interface and are doubled into byte offsets inside. Most
 * operations measure the string in units first, clamp or test the requested position, and then cut
 * a byte range through one shared slicing helper or fill a new string in place. Splitting compares
 * four units at once on little-endian hosts. Operations that need a unit raise an error carrying a
 * fixed call-site entry, while the optional forms return nothing instead.
 */
#include "System/OsPath/Data/ByteString/Short/Word16/Hidden.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include <platform/core/exception.hpp>

namespace foundry::system_ospath_data_bytestring_short_word16_hidden {

namespace {
namespace si = system_ospath_data_bytestring_short_internal_hidden;
using platform::Int;
using platform::ShortByteString;
using platform::Word16;
using platform::Word8;

constexpr std::string_view kModule = "System.OsPath.Data.ByteString.Short.Word16.Hidden";
constexpr std::string_view kFile = "System/OsPath/Data/ByteString/Short/Word16/Hidden";
// The entry starts and ends on the same line, hence line is passed twice. These positions are
// reported in errors and do not follow the code in this file.
constexpr platform::SrcLoc loc(int line, int from, int to) {
  return {"locator", kModule, kFile, line, from, line, to};
}
constexpr platform::CallSite kHead{U"errorEmptySBS", loc(278, 11, 24)};
constexpr platform::CallSite kLast{U"errorEmptySBS", loc(236, 11, 24)};
constexpr platform::CallSite kTail{U"errorEmptySBS", loc(248, 19, 32)};
constexpr platform::CallSite kInit{U"errorEmptySBS", loc(290, 19, 32)};
constexpr platform::CallSite kIndexError{U"indexError", loc(734, 36, 46)};
constexpr platform::CallSite kIndexModuleError{U"moduleError", loc(756, 3, 14)};
constexpr platform::CallSite kFindIndex{U"index", loc(811, 41, 48)};
constexpr platform::CallSite kFoldl1Prime{U"foldl1'", loc(710, 13, 25)};
constexpr platform::CallSite kFoldr1Prime{U"errorEmptySBS", loc(721, 54, 67)};

void putUnit(platform::Word8* p, Word16 w) {
  p[0] = static_cast<platform::Word8>(w & 0xFF);
  p[1] = static_cast<platform::Word8>(w >> 8);
}
// n clamped to [0, units].
std::size_t clampCount(Int n, std::size_t units) {
  // The sign is tested before the cast, because a negative n turned unsigned would be huge and
  // clamp to units instead of 0. With 3 units, -1 gives 0, 2 gives 2 and 5 gives 3.
  if (n <= 0) return 0;
  return static_cast<std::size_t>(n) >= units ? units : static_cast<std::size_t>(n);
}
platform::String decimal(Int n) {
  std::string d = std::to_string(n);
  return platform::String(d.begin(), d.end());
}
}  // namespace

namespace detail {
ShortByteString slice(const ShortByteString& s, std::size_t from, std::size_t to) {
  // Byte offsets, not units. Callers rely on an empty range being allowed, for example the tail of
  // a one-unit string, which asks for 2 to 2.
  if (from >= to) return ShortByteString();
  // The whole range gives s back instead of building a new string from its bytes.
  if (from == 0 && to == s.size()) return s;
  return ShortByteString(s.data() + from, to - from);
}
Word16 indexForFind(const ShortByteString& s, Int k) {
  // Starts a fresh stack, so a failing lookup made on behalf of a find reports this entry and no
  // caller's.
  return index(platform::CallSiteStack().push(kFindIndex), s, k);
}
void foldl1PrimeEmpty(const platform::CallSiteStack& cs) {
  // Raised directly, so the text lacks the module prefix that foldr1PrimeEmpty gets through
  // errorEmptySBS.
  platform::error(U"foldl1': empty structure", cs.push(kFoldl1Prime).entries());
}
void foldr1PrimeEmpty(const platform::CallSiteStack& cs) {
  si::errorEmptySBS(cs.push(kFoldr1Prime), U"foldr1'");
}
void emptyFold(const char32_t* which) {
  platform::String msg = which;
  msg += U": empty structure";
  // No call-site stack is passed here, unlike in the two functions above.
  platform::error(std::move(msg));
}
}  // namespace detail

ShortByteString singleton(Word16 w) {
  return ShortByteString::create(2, [&](platform::Word8* p) { putUnit(p, w); });
}

std::vector<Word16> unpack(const ShortByteString& s) { return si::unpackWord16(s); }

ShortByteString cons(Word16 w, const ShortByteString& s) {
  // Checked before building: an odd s would otherwise give another odd string that no longer
  // divides into units.
  si::assertEven(s);
  return ShortByteString::create(s.size() + 2, [&](platform::Word8* p) {
    putUnit(p, w);
    // The guard keeps memcpy away from the data pointer of an empty string, since memcpy needs
    // valid pointers even for 0 bytes.
    if (!s.empty()) std::memcpy(p + 2, s.data(), s.size());
  });
}

ShortByteString snoc(const ShortByteString& s, Word16 w) {
  si::assertEven(s);
  return ShortByteString::create(s.size() + 2, [&](platform::Word8* p) {
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    // s.size() is even after the check, so the new unit starts on a unit boundary.
    putUnit(p + s.size(), w);
  });
}

ShortByteString replicate(Int n, Word16 w) {
  if (n <= 0) return ShortByteString();
  // Raises std::bad_alloc if 2n overflows; zero and negative counts have already returned an empty
  // string.
  std::size_t bytes = si::detail::unitBytes(n);
  return ShortByteString::create(bytes, [&](platform::Word8* p) {
    for (std::size_t o = 0; o < bytes; o += 2) putUnit(p + o, w);
  });
}

Int numWord16(const ShortByteString& s) { return static_cast<Int>(detail::units(s)); }

Word16 head(const platform::CallSiteStack& cs, const ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) si::errorEmptySBS(cs.push(kHead), U"last");
  return detail::at(s, 0);
}

Word16 last(const platform::CallSiteStack& cs, const ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) si::errorEmptySBS(cs.push(kLast), U"last");
  return detail::at(s, n - 1);
}

ShortByteString tail(const platform::CallSiteStack& cs, const ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) si::errorEmptySBS(cs.push(kTail), U"tail");
  // Drops 2 bytes, which is one unit; a one-unit string gives the empty range 2 to 2.
  return detail::slice(s, 2, s.size());
}

ShortByteString init(const platform::CallSiteStack& cs, const ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) si::errorEmptySBS(cs.push(kInit), U"tail");
  // The subtraction cannot wrap, because the empty string has already raised.
  return detail::slice(s, 0, s.size() - 2);
}

std::optional<std::pair<Word16, ShortByteString>> uncons(const ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) return std::nullopt;
  return std::pair(detail::at(s, 0), detail::slice(s, 2, s.size()));
}

std::optional<std::tuple<Word16, Word16, ShortByteString>> uncons2(const ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n < 2) return std::nullopt;
  // The rest starts at byte 4, after two units, and is empty when s holds exactly two.
  return std::tuple(detail::at(s, 0), detail::at(s, 1), detail::slice(s, 4, s.size()));
}

std::optional<std::pair<ShortByteString, Word16>> unsnoc(const ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) return std::nullopt;
  return std::pair(detail::slice(s, 0, s.size() - 2), detail::at(s, n - 1));
}

Word16 index(const platform::CallSiteStack& cs, const ShortByteString& s, Int i) {
  std::size_t n = detail::units(s);
  // The sign test must come first, as the cast would turn a negative i into a large unsigned
  // number.
  if (i < 0 || static_cast<std::size_t>(i) >= n) {
    platform::String msg = U"error in array index: ";
    msg += decimal(i);
    msg += U" not in range [0..";
    msg += decimal(static_cast<Int>(n));
    msg += U"]";
    // Push order matters: moduleError adds "error" last, so the entries run "error",
    // "moduleError", "indexError", then the caller's.
    si::moduleError(cs.push(kIndexError).push(kIndexModuleError), U"index", msg);
  }
  return detail::at(s, static_cast<std::size_t>(i));
}

std::optional<Word16> indexMaybe(const ShortByteString& s, Int i) {
  // A negative index returns before the string is measured.
  if (i < 0) return std::nullopt;
  std::size_t n = detail::units(s);
  if (static_cast<std::size_t>(i) >= n) return std::nullopt;
  return detail::at(s, static_cast<std::size_t>(i));
}

ShortByteString take(Int n, const ShortByteString& s) {
  std::size_t k = clampCount(n, detail::units(s));
  return detail::slice(s, 0, 2 * k);
}

ShortByteString takeEnd(Int n, const ShortByteString& s) {
  std::size_t k = clampCount(n, detail::units(s));
  // Counted back from the end: with 6 bytes and n = 2, k is 2 and the slice runs from byte 2 to 6.
  // As k never exceeds the unit count, the subtraction cannot wrap.
  return detail::slice(s, s.size() - 2 * k, s.size());
}

ShortByteString drop(Int n, const ShortByteString& s) {
  std::size_t k = clampCount(n, detail::units(s));
  return detail::slice(s, 2 * k, s.size());
}

ShortByteString dropEnd(Int n, const ShortByteString& s) {
  std::size_t k = clampCount(n, detail::units(s));
  return detail::slice(s, 0, s.size() - 2 * k);
}

std::pair<ShortByteString, ShortByteString> splitAt(Int n, const ShortByteString& s) {
  std::size_t k = clampCount(n, detail::units(s));
  // Both halves share the cut at byte 2k, so joined they give s again, also when n was clamped.
  return {detail::slice(s, 0, 2 * k), detail::slice(s, 2 * k, s.size())};
}

ShortByteString reverse(const ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) return s;
  return ShortByteString::create(s.size(), [&](platform::Word8* p) {
    for (std::size_t k = 0; k < n; ++k) {
      // Units swap places but the two bytes inside each keep their order. For bytes 02 01 04 03,
      // unit 0 goes to offset 4 - 0 - 2 = 2 and unit 1 to offset 0, giving 04 03 02 01.
      std::size_t o = s.size() - 2 * k - 2;
      p[o] = s.data()[2 * k];
      p[o + 1] = s.data()[2 * k + 1];
    }
  });
}

namespace {
// The units equal to w among the four little-endian units at p: the top bit of each such unit's
// 16 bits set, the rest clear (exact: no borrow crosses from one unit into the next).
std::uint64_t unitsEqual(const Word8* p, std::uint64_t pattern) {
  std::uint64_t x;
  // memcpy reads the 8 bytes without needing p to be aligned.
  std::memcpy(&x, p, 8);
  // Units equal to w become 0, so the rest is a search for zero units.
  x ^= pattern;
  constexpr std::uint64_t kLow = 0x7FFF7FFF7FFF7FFF;
  // Adding 0x7FFF to a unit's low 15 bits sets its top bit exactly when they are not all 0, and
  // the sum is at most 0xFFFE, so nothing carries over. Or-ing x brings in the original top bit. A
  // zero unit thus ends as 0x8000 after the complement, and a unit such as 0x8000 or 0x0001 ends
  // as 0.
  return ~(((x & kLow) + kLow) | x | kLow);
}
}  // namespace

std::vector<ShortByteString> split(Word16 w, const ShortByteString& s) {
  std::size_t n = detail::units(s);
  if (n == 0) return {};
  // Counted first (an equality, not a caller's predicate, so it may look twice), so that the
  // pieces come from one allocation of their exact room; four units at a time where the host
  // reads them as they are stored.
  const Word8* d = s.data();
  auto unitAt = [d](std::size_t k) { return static_cast<Word16>(d[2 * k] | (d[2 * k + 1] << 8)); };
  constexpr bool kWide = std::endian::native == std::endian::little;
  // The multiply repeats w in all four units: 0x002F gives 0x002F002F002F002F.
  const std::uint64_t pattern = 0x0001000100010001ULL * w;
  std::size_t seps = 0, k = 0;
  if constexpr (kWide)
    for (; k + 4 <= n; k += 4)  // the four top bits summed into the top unit by a multiply
      seps += static_cast<std::size_t>(((unitsEqual(d + 2 * k, pattern) >> 15) * 0x0001000100010001ULL) >> 48);
  // Counts the last 0 to 3 units, or all of them on hosts that skip the wide loop.
  for (; k < n; ++k) seps += unitAt(k) == w;
  // The search passed here has no end test in its last loop, so it may only be called while a
  // separator lies at or after i. The separator count must therefore be exact.
  return detail::piecesBetween(s, n, seps, [&](std::size_t i) {
    if constexpr (kWide) {
      for (; i + 4 <= n; i += 4)
        if (std::uint64_t m = unitsEqual(d + 2 * i, pattern)) return i + (std::countr_zero(m) >> 4);
    }
    while (unitAt(i) != w) ++i;
    return i;
  });
}

std::pair<ShortByteString, ShortByteString> breakSubstring(const ShortByteString& pattern,
                                                           const ShortByteString& source) {
  std::size_t m = pattern.size();
  std::size_t n = source.size();
  // Steps by whole units, so bytes that match across a unit boundary at an odd offset are not
  // found. The test is an addition because n - m would wrap for a pattern longer than the source.
  for (std::size_t i = 0; 2 * i + m <= n; ++i) {
    // An empty pattern matches at once, giving an empty first part and the whole source as the
    // second.
    if (m == 0 || std::memcmp(source.data() + 2 * i, pattern.data(), m) == 0) {
      return splitAt(static_cast<Int>(i), source);
    }
  }
  return {source, ShortByteString()};
}

bool isInfixOf(const ShortByteString& pattern, const ShortByteString& source) {
  std::size_t m = pattern.size();
  // An empty pattern is found in every source, before the source is looked at.
  if (m == 0) return true;
  std::size_t n = source.size();
  for (std::size_t i = 0; 2 * i + m <= n; ++i) {
    if (std::memcmp(source.data() + 2 * i, pattern.data(), m) == 0) {
      si::assertEven(source);
      return true;
    }
  }
  return false;
}

bool elem(Word16 w, const ShortByteString& s) { return elemIndex(w, s).has_value(); }

std::optional<Int> elemIndex(Word16 w, const ShortByteString& s) {
  std::size_t n = detail::units(s);
  for (std::size_t k = 0; k < n; ++k) {
    // The first match ends the scan, so duplicates give the lowest index, in units.
    if (detail::at(s, k) == w) return static_cast<Int>(k);
  }
  return std::nullopt;
}

std::vector<Int> elemIndices(Word16 w, const ShortByteString& s) {
  return findIndices([w](Word16 u) { return u == w; }, s);
}

Int count(Word16 w, const ShortByteString& s) {
  std::size_t n = detail::units(s);
  Int c = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (std::size_t k = 0; k < n; ++k) c += detail::at(s, k) == w;
  return c;
}

}  // namespace foundry::system_ospath_data_bytestring_short_word16_hidden
