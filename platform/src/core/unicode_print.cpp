#include <platform/core/unicode_print.hpp>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <platform/core/detail/unicode_print_table.hpp>

namespace platform {

bool isPrint(Char c) noexcept {
  const auto cp = static_cast<std::uint32_t>(c);
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
  // The first run that ends at or after cp.
  const detail::PrintRun* r =
      std::lower_bound(std::begin(detail::kPrintRuns), std::end(detail::kPrintRuns), cp,
                       [](const detail::PrintRun& run, std::uint32_t v) { return run.last < v; });
  return r != std::end(detail::kPrintRuns) && r->first <= cp;
}

}  // namespace platform
