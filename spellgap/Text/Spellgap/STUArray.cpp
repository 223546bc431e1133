/*
 * Runs the row-buffer distances, each inside its own state thread. The plain forms take the
 * lengths from the strings and call the forms with lengths, which pass everything to the row
 * helpers in the caller's order.
 */
#include "Text/Spellgap/STUArray.hpp"

#include <platform/control/st.hpp>

#include "Text/Spellgap/detail/dp.hpp"

namespace foundry::text_spellgap_stuarray {

using platform::Int;

// The thread argument st serves only for its type, which gives the helper its state parameter. m
// belongs to s and n to t; unequal deletion and insertion costs can make the distance depend on
// that order.
Int levenshteinDistanceWithLengths(const EditCosts& costs, Int m, Int n, std::u32string_view s,
                                   std::u32string_view t) {
  return platform::runST([&](auto st) {
    return text_spellgap_detail::rowLevenshtein<platform::StateOf<decltype(st)>>(costs, m, n, s,
                                                                                 t);
  });
}
Int levenshteinDistance(const EditCosts& costs, std::u32string_view s, std::u32string_view t) {
  return levenshteinDistanceWithLengths(costs, static_cast<Int>(s.size()),
                                        static_cast<Int>(t.size()), s, t);
}
Int restrictedDamerauLevenshteinDistanceWithLengths(const EditCosts& costs, Int m, Int n,
                                                    std::u32string_view s, std::u32string_view t) {
  return platform::runST([&](auto st) {
    return text_spellgap_detail::rowDamerau<platform::StateOf<decltype(st)>>(costs, m, n, s, t);
  });
}
// Whole strings are compared here, and their sizes cannot give a negative length.
Int restrictedDamerauLevenshteinDistance(const EditCosts& costs, std::u32string_view s,
                                         std::u32string_view t) {
  return restrictedDamerauLevenshteinDistanceWithLengths(costs, static_cast<Int>(s.size()),
                                                         static_cast<Int>(t.size()), s, t);
}

}  // namespace foundry::text_spellgap_stuarray
