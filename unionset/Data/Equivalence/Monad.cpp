/*
 * Supplies the out-of-line error raiser behind `fail` of `EquivT`, pairing the caller's message
 * with one fixed source location.
 */
#include "Data/Equivalence/Monad.hpp"

namespace foundry::data_equivalence_monad::detail {

namespace {
constexpr platform::SrcLoc failLoc{"unionset", "Data.Equivalence.Monad",
                                   "src/Data/Equivalence/Monad", 91, 12, 91, 17};
}  // namespace

void failError(const platform::String& message) { platform::error(message, failLoc); }

}  // namespace foundry::data_equivalence_monad::detail
