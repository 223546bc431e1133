/*
 * Raises the error for appending while a lazy fold still reads uncopyable elements.
 */
#include <platform/data/seq.hpp>

#include <platform/core/exception.hpp>

namespace foundry::platform::detail {

void seqElementsHeld() {
  error(U"Seq.snoc: elements that cannot be copied are still read by a lazy fold");
}

}  // namespace foundry::platform::detail
