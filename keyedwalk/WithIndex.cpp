#include "WithIndex.hpp"

#include <platform/core/exception.hpp>

namespace foundry::withindex {

namespace {
// The call sites of the two failures, in this file.
constexpr platform::SrcLoc kTraversedSite{"keyedwalk", "WithIndex", "WithIndex", 15, 3, 15, 8};
constexpr platform::SrcLoc kSequencedSite{"keyedwalk", "WithIndex", "WithIndex", 19, 3, 19, 8};
}  // namespace

void traversedValueUsed() {
  // The unit of Traversed has a value that must never be looked at.
  platform::error(U"Traversed: value used", kTraversedSite);
}

void sequencedValueUsed() {
  platform::error(U"Sequenced: value used", kSequencedSite);
}

namespace detail {
[[gnu::tls_model("initial-exec")]] constinit thread_local char stepPathThread = 0;
}  // namespace detail

}  // namespace foundry::withindex
