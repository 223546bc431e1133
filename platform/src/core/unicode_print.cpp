/*
 * Tells whether a character is printable: space to 0x7E in ASCII, a table of runs for the rest.
 */
#include <platform/core/unicode_print.hpp>

#include <cstdint>

#include <platform/core/detail/unicode_print_table.hpp>

namespace foundry::platform {

bool isPrint(Char c) noexcept {
  const auto cp = static_cast<std::uint32_t>(c);
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
  return detail::inRuns(detail::kPrintRuns, cp);
}

}  // namespace foundry::platform
