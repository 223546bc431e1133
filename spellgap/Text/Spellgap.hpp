// Text.Spellgap
//
// The front door: the Levenshtein and restricted Damerau-Levenshtein distances under given edit
// costs. Unit costs with both strings on the same side of 64 characters take the bit-parallel
// algorithm (Text.Spellgap.Bits); any other call takes the full matrix
// (Text.Spellgap.SquareSTUArray).
//
//   using namespace foundry::text_spellgap;
//   levenshteinDistance(defaultEditCosts(), U"ab", U"ba");                    // 2
//   restrictedDamerauLevenshteinDistance(defaultEditCosts(), U"ab", U"ba");   // 1
//
// Note: unit costs with one string of at most 64 characters and one longer go to the matrix, of
// 8 (len1 + 1)(len2 + 1) bytes: 64 characters against 10^7 take 5 GB. For such pairs call the
// row-buffer module (Text.Spellgap.STUArray), whose memory follows its first string. Pure.
#pragma once

#include <string_view>

#include <platform/core/base.hpp>

#include "Text/Spellgap/EditCosts.hpp"

namespace foundry::text_spellgap {

using text_spellgap_editcosts::Costs;
using text_spellgap_editcosts::EditCosts;
using text_spellgap_editcosts::defaultEditCosts;

[[nodiscard]] platform::Int levenshteinDistance(const EditCosts& costs, std::u32string_view a,
                                                std::u32string_view b);
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistance(const EditCosts& costs,
                                                                 std::u32string_view a,
                                                                 std::u32string_view b);

}  // namespace foundry::text_spellgap
