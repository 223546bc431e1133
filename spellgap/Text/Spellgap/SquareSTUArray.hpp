// Text.Spellgap.SquareSTUArray
//
// The Levenshtein and restricted Damerau-Levenshtein distances under any `EditCosts`, by dynamic
// programming over the full table of (len1 + 1) x (len2 + 1) cells, kept in a gridstore
// `STUArray` of Int with the two strings in `STUArray`s of characters. Each distance comes plain,
// with lengths, and as a state-thread operation (`...ST(st, ...)`, run in the caller's thread).
//
//   namespace editcosts = foundry::text_spellgap_editcosts;
//   using namespace foundry::text_spellgap_squarestuarray;
//   using editcosts::defaultEditCosts;
//   levenshteinDistance(defaultEditCosts(), U"ab", U"ba");                   // 2
//   restrictedDamerauLevenshteinDistance(defaultEditCosts(), U"ab", U"ba");  // 1
//
// Costs are asked afresh for every cell (deletion, insertion, substitution when the characters
// differ, transposition when a swap fits), the first string's character first in a pair; a
// field is forced when first needed. Memory is 8 (len1 + 1)(len2 + 1) bytes: a string of 10^7
// characters against one of 64 takes 5 GB (the row-buffer module, Text.Spellgap.STUArray, needs
// only two or three rows). Sums wrap at 64 bits.
//
// The forms with lengths take at most the given number of characters from each string (code 0
// where a string is shorter). Failures (ErrorCall, gridstore's call-site records): "Negative range
// size" for a negative length, before anything is read or allocated, or for a cell count that
// wraps negative; "Data.Array.Base.safe_scale: Overflow; scale: 4, n: <len>" for a length above
// 2^61 - 1 (first string, then second); "... scale: 8, n: <cells>" for a table above 2^60 - 1
// cells, with the exact count. All sizes are checked before anything is allocated.
#pragma once

#include <string_view>

#include <platform/control/st.hpp>
#include <platform/core/base.hpp>

#include "Text/Spellgap/EditCosts.hpp"
#include "Text/Spellgap/detail/dp.hpp"

namespace foundry::text_spellgap_squarestuarray {

using text_spellgap_editcosts::EditCosts;

[[nodiscard]] platform::Int levenshteinDistance(const EditCosts& costs, std::u32string_view a,
                                                std::u32string_view b);
[[nodiscard]] platform::Int levenshteinDistanceWithLengths(const EditCosts& costs,
                                                           platform::Int len1, platform::Int len2,
                                                           std::u32string_view a,
                                                           std::u32string_view b);
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistance(const EditCosts& costs,
                                                                 std::u32string_view a,
                                                                 std::u32string_view b);
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistanceWithLengths(
    const EditCosts& costs, platform::Int len1, platform::Int len2, std::u32string_view a,
    std::u32string_view b);

// The computations themselves, in the caller's state thread st.
template <platform::STContext Ctx>
[[nodiscard]] platform::Int levenshteinDistanceST(Ctx, const EditCosts& costs, platform::Int len1,
                                                  platform::Int len2, std::u32string_view a,
                                                  std::u32string_view b) {
  return text_spellgap_detail::squareDistance<false, platform::StateOf<Ctx>>(costs, len1, len2, a,
                                                                             b);
}
template <platform::STContext Ctx>
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistanceST(
    Ctx, const EditCosts& costs, platform::Int len1, platform::Int len2, std::u32string_view a,
    std::u32string_view b) {
  return text_spellgap_detail::squareDistance<true, platform::StateOf<Ctx>>(costs, len1, len2, a,
                                                                            b);
}

}  // namespace foundry::text_spellgap_squarestuarray
