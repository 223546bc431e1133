// Text.Spellgap.Bits
//
// Unit-cost edit distances by the bit-parallel algorithm (Myers, in Hyyrö's formulation, with his
// transposition term for the restricted Damerau-Levenshtein distance). The string with the
// smaller length is the pattern, held as a column of bits; the other is consumed one character at
// a time. Pattern and text of at most 64 characters run on one 64-bit word; above that, on
// multi-word bit vectors.
//
//   using namespace foundry::text_spellgap_bits;
//   levenshteinDistance(U"kitten", U"sitting");              // 3
//   restrictedDamerauLevenshteinDistance(U"ab", U"ba");      // 1
//   levenshteinDistanceWithLengths(2, 2, U"ab", U"ba");      // 2
//
// The forms with lengths trust them: they choose the pattern and the representation, and the
// pattern's positions at or past its given length are left out. A negative pattern length with a
// non-empty pattern raises ErrorCall "Negative exponent"; a zero pattern length with a non-empty
// pattern and text raises ArithException "arithmetic overflow". Pure; any number of calls may run
// at once.
#pragma once

#include <string_view>

#include <platform/core/base.hpp>

namespace foundry::text_spellgap_bits {

[[nodiscard]] platform::Int levenshteinDistance(std::u32string_view a, std::u32string_view b);
[[nodiscard]] platform::Int levenshteinDistanceWithLengths(platform::Int m, platform::Int n,
                                                           std::u32string_view a,
                                                           std::u32string_view b);
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistance(std::u32string_view a,
                                                                 std::u32string_view b);
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistanceWithLengths(
    platform::Int m, platform::Int n, std::u32string_view a, std::u32string_view b);

// The kernels (internal): pattern length m, text length n, pattern, text; on a 64-bit word (m and
// n at most 64) and on multi-word vectors.
[[nodiscard]] platform::Int levenshteinDistancePrimeWord(platform::Int m, platform::Int n,
                                                         std::u32string_view pattern,
                                                         std::u32string_view text);
[[nodiscard]] platform::Int levenshteinDistancePrimeWide(platform::Int m, platform::Int n,
                                                         std::u32string_view pattern,
                                                         std::u32string_view text);
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistancePrimeWord(
    platform::Int m, platform::Int n, std::u32string_view pattern, std::u32string_view text);
[[nodiscard]] platform::Int restrictedDamerauLevenshteinDistancePrimeWide(
    platform::Int m, platform::Int n, std::u32string_view pattern, std::u32string_view text);

}  // namespace foundry::text_spellgap_bits
