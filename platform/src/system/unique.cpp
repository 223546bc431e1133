/*
 * Numbers each new value from one shared atomic counter, starting at 1.
 */
#include <platform/system/unique.hpp>

#include <atomic>

namespace foundry::platform {

Unique newUnique() {
  static std::atomic<Word64> next{1};
  return Unique(next.fetch_add(1, std::memory_order_relaxed));
}

}  // namespace foundry::platform
