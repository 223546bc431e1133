/*
 * Picks, for each of two edit distances between UTF-32 strings, one of two implementations by
 * costs and lengths; no distance is computed here.
 */
#include "Text/Spellgap.hpp"

#include "Text/Spellgap/Bits.hpp"
#include "Text/Spellgap/SquareSTUArray.hpp"

namespace foundry::text_spellgap {

using platform::Int;

Int levenshteinDistance(const EditCosts& costs, std::u32string_view a, std::u32string_view b) {
  Int len1 = static_cast<Int>(a.size());
  Int len2 = static_cast<Int>(b.size());
  // The length test holds when both strings fit in 64 characters or neither does: 64 and 10 pass,
  // 65 and 64 go to the array version even at default costs.
  if (text_spellgap_editcosts::isDefaultEditCosts(costs) && (len1 <= 64) == (len2 <= 64))
    return text_spellgap_bits::levenshteinDistanceWithLengths(len1, len2, a, b);
  return text_spellgap_squarestuarray::levenshteinDistanceWithLengths(costs, len1, len2, a, b);
}

Int restrictedDamerauLevenshteinDistance(const EditCosts& costs, std::u32string_view a,
                                         std::u32string_view b) {
  Int len1 = static_cast<Int>(a.size());
  Int len2 = static_cast<Int>(b.size());
  if (text_spellgap_editcosts::isDefaultEditCosts(costs) && (len1 <= 64) == (len2 <= 64))
    return text_spellgap_bits::restrictedDamerauLevenshteinDistanceWithLengths(len1, len2, a, b);
  // Custom costs always end up here, since the Bits call takes no costs argument.
  return text_spellgap_squarestuarray::restrictedDamerauLevenshteinDistanceWithLengths(
      costs, len1, len2, a, b);
}

}  // namespace foundry::text_spellgap
