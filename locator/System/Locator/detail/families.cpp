/*
 * Words the failures of path strings: an odd byte count is raised as an error here, while the
 * not-valid text is only returned to the caller.
 */
#include "System/Locator/detail/families.hpp"
#include "System/Locator/detail/literals.hpp"

#include <string>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

namespace foundry::locator::detail {

void unevenBytes(std::size_t bytes) {
  // Decimal digits are ASCII, so widening them char by char below keeps their values.
  const std::string n = std::to_string(bytes);
  platform::error(U"Uneven number of bytes: " + platform::String(n.begin(), n.end()) +
                  U". This is not a Word16 bytestream.");
}

platform::String notValidMessage(const platform::String& units) {
  platform::String m = U"locator not valid: ";
  // m is also the output, so the prefix has to be in it first.
  platform::showStringLiteral(units, m);
  return m;
}

}  // namespace foundry::locator::detail
