/*
 * Runs the full-table distances for callers that have no state thread of their own. The plain
 * forms measure the strings and call the forms with lengths, which open a thread and run the
 * header's ST templates in it.
 */
#include "Text/Spellgap/SquareSTUArray.hpp"

namespace foundry::text_spellgap_squarestuarray {

using platform::Int;

Int levenshteinDistanceWithLengths(const EditCosts& costs, Int len1, Int len2,
                                   std::u32string_view a, std::u32string_view b) {
  return platform::runST(
      [&](auto st) { return levenshteinDistanceST(st, costs, len1, len2, a, b); });
}
// For ab and ba the lengths are 2 and 2, so the table has 3 x 3 = 9 cells, or 72 bytes.
Int levenshteinDistance(const EditCosts& costs, std::u32string_view a, std::u32string_view b) {
  return levenshteinDistanceWithLengths(costs, static_cast<Int>(a.size()),
                                        static_cast<Int>(b.size()), a, b);
}
Int restrictedDamerauLevenshteinDistanceWithLengths(const EditCosts& costs, Int len1, Int len2,
                                                    std::u32string_view a, std::u32string_view b) {
  // Passing st on lets the template deduce the state type from this thread.
  return platform::runST([&](auto st) {
    return restrictedDamerauLevenshteinDistanceST(st, costs, len1, len2, a, b);
  });
}
Int restrictedDamerauLevenshteinDistance(const EditCosts& costs, std::u32string_view a,
                                         std::u32string_view b) {
  return restrictedDamerauLevenshteinDistanceWithLengths(costs, static_cast<Int>(a.size()),
                                                         static_cast<Int>(b.size()), a, b);
}

}  // namespace foundry::text_spellgap_squarestuarray
