/*
 * Raises the two failures of the header's templates, kept out of line: merging with an entry that
 * is not a root, and marking such an entry removed.
 */
#include "Data/Equivalence/STT.hpp"

#include <platform/core/patfail.hpp>

namespace foundry::data_equivalence_stt::detail {

namespace {
constexpr platform::SrcLoc equateEntryLoc{"unionset", "Data.Equivalence.STT",
                                          "src/Data/Equivalence/STT", 270, 12, 270, 17};
}  // namespace

void equateEntryError() { platform::error(U"error on `equateEntry`", equateEntryLoc); }

void removeEntryNode() {
  throw platform::PatternMatchFail(U"src/Data/Equivalence/STT:370:22-44|case");
}

}  // namespace foundry::data_equivalence_stt::detail
