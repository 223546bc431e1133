// platform/core/detail/unicode_runs.hpp
//
// A run of code points and the test of a code point against a sorted table of runs, shared by
// the generated character tables. Not to be included directly: see platform/core/unicode_print.hpp
// and platform/core/unicode_alnum.hpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace foundry::platform::detail {

struct UnicodeRun {
  std::uint32_t first;
  std::uint32_t last;
};

// Whether cp lies in one of the sorted, disjoint runs.
template <std::size_t N>
[[nodiscard]] bool inRuns(const UnicodeRun (&runs)[N], std::uint32_t cp) noexcept {
  // The first run that ends at or after cp.
  const UnicodeRun* r =
      std::lower_bound(std::begin(runs), std::end(runs), cp,
                       [](const UnicodeRun& run, std::uint32_t v) { return run.last < v; });
  return r != std::end(runs) && r->first <= cp;
}

}  // namespace foundry::platform::detail
