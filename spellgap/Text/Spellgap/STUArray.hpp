// Text.Spellgap.STUArray
//
// The Levenshtein and restricted Damerau-Levenshtein distances under any `EditCosts`, by dynamic
// programming that keeps only the last two rows (three for the restricted Damerau-Levenshtein
// distance) of the table in gridstore `STUArray`s, so that memory grows with the first string
// alone: pass the shorter string first. Rows follow the second string, columns the first.
//
//   namespace editcosts = foundry::text_spellgap_editcosts;
//   using namespace foundry::text_spellgap_stuarray;
//   using editcosts::defaultEditCosts;
//   levenshteinDistance(defaultEditCosts(), U"sunday", U"saturday");               // 3
//   restrictedDamerauLevenshteinDistance(defaultEditCosts(), U"ca", U"abc");       // 3
//
// Costs are asked afresh for every cell, as in Text.Spellgap.SquareSTUArray; the Levenshtein
// distance never forces the transposition field. The forms with lengths and their failures are
// those of Text.Spellgap.SquareSTUArray, with the row (m + 1 entries, scale 8) in place of the
// table. Rows are reused by swapping or rotating, never copied.
#pragma once

#include <string_view>

#include <platform/core/base.hpp>

#include "Text/Spellgap/EditCosts.hpp"

namespace foundry::text_spellgap_stuarray {

using text_spellgap_editcosts::EditCosts;

[[nodiscard]] platform::Int levenshteinDistance(const EditCosts& costs, std::u32string_view s,
                                                std::u32string_view t);
[[nodiscard]] platform::Int levenshteinDistanceWithLengths(const EditCosts& costs, platform::Int m,
                                                           platform::Int n, std::u32string_view s,
                                                           std::u32string_view t);
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistance(const EditCosts& costs,
                                                                 std::u32string_view s,
                                                                 std::u32string_view t);
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistanceWithLengths(
    const EditCosts& costs, platform::Int m, platform::Int n, std::u32string_view s,
    std::u32string_view t);

}  // namespace foundry::text_spellgap_stuarray
