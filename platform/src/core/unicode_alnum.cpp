/*
 * Tells whether a character is alphanumeric, comparing ASCII directly and looking up the rest in a
 * table of runs.
 */
#include <platform/core/unicode_alnum.hpp>

#include <cstdint>

#include <platform/core/detail/unicode_alnum_table.hpp>

namespace foundry::platform {

bool isAlphaNum(Char c) noexcept {
  const auto cp = static_cast<std::uint32_t>(c);
  if (cp < 0x80) return (cp >= U'0' && cp <= U'9') || ((cp | 0x20) >= U'a' && (cp | 0x20) <= U'z');
  return detail::inRuns(detail::kAlnumRuns, cp);
}

}  // namespace foundry::platform
