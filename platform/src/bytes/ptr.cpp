/*
 * Appends an address as 0x and sixteen hex digits, so 255 gives 0x00000000000000ff.
 */
#include <platform/bytes/ptr.hpp>

namespace foundry::platform {

void showAddress(std::uintptr_t a, String& out) {
  static constexpr char32_t digits[] = U"0123456789abcdef";
  out += U"0x";
  for (int shift = 60; shift >= 0; shift -= 4) out += digits[(a >> shift) & 0xF];
}

}  // namespace foundry::platform
