// platform/core/unicode_case.hpp
//
// The Unicode simple (one-to-one) case mappings of every code point, usable in constant
// expressions. A code point without a mapping, a surrogate and a value beyond U+10FFFF map to
// themselves. The table is generated from the Unicode Character Database by tools/gen-unicode-case.
//
//   namespace platform = foundry::platform;
//   static_assert(platform::toUpperSimple(U'a') == U'A');
//   platform::toLowerSimple(U'\u00C9');     // U'\u00E9'
//   platform::toUpperSimple(U'\u00DF');     // U'\u00DF': sharp s has no simple upper case
#pragma once

#include <platform/core/detail/unicode_case_table.hpp>

#include <cstddef>
#include <cstdint>

namespace foundry::platform {

namespace detail {
template <std::size_t N>
constexpr char32_t caseLookup(const CaseRun (&runs)[N], char32_t c) noexcept {
  const auto cp = static_cast<std::uint32_t>(c);
  std::size_t lo = 0, hi = N;  // the last run whose first code point is at most cp
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (runs[mid].first <= cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return c;
  const CaseRun& r = runs[lo - 1];
  if (cp > r.last || (cp - r.first) % r.step != 0) return c;
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + r.delta);
}
}  // namespace detail

// The simple upper-case mapping of c (field 12 of UnicodeData.txt), or c.
[[nodiscard]] constexpr char32_t toUpperSimple(char32_t c) noexcept {
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 0x20 : c;
  return detail::caseLookup(detail::kUpperRuns, c);
}

// The simple lower-case mapping of c (field 13 of UnicodeData.txt), or c.
[[nodiscard]] constexpr char32_t toLowerSimple(char32_t c) noexcept {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
  return detail::caseLookup(detail::kLowerRuns, c);
}

}  // namespace foundry::platform
