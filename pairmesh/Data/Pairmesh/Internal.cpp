#include "Data/Pairmesh/Internal.hpp"

#include <platform/core/exception.hpp>

namespace foundry::data_pairmesh_internal {

namespace {
// The call site of the internal error, in this module.
constexpr platform::SrcLoc kOopsSite{"pairmesh", "Data.Pairmesh.Internal", "Data/Pairmesh/Internal.cpp", 13, 3, 13, 18};
}  // namespace

void oops(const platform::String& text) {
  platform::error(U"Data.Align: internal error: " + text, kOopsSite);
}

void detail::hashMergeFailed() {
  data_pairmesh_internal::oops(U"Align HashMap: merge");
}

}  // namespace foundry::data_pairmesh_internal
