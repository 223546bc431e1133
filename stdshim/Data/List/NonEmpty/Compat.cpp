/*
 * Defines the source locations that `permutations1` and `sortOn` pass to `fromList`.
 */
#include "Data/List/NonEmpty/Compat.hpp"

namespace foundry::data_list_nonempty_compat::detail {

// The header's earlier `extern` declaration keeps this linkable; `constexpr` alone would make it
// internal.
constexpr platform::SrcLoc permutations1FromList{
    "stdshim", "Data.List.NonEmpty.Compat", "src/Data/List/NonEmpty/Compat", 204, 20, 204, 28};
constexpr platform::SrcLoc sortOnFromList{
    "stdshim", "Data.List.NonEmpty.Compat", "src/Data/List/NonEmpty/Compat", 244, 10, 244, 18};

}  // namespace foundry::data_list_nonempty_compat::detail
