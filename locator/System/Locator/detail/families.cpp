#include "System/Locator/detail/families.hpp"

#include <string>

#include <platform/core/exception.hpp>

namespace locator::detail {

void unevenBytes(std::size_t bytes) {
  const std::string n = std::to_string(bytes);
  platform::error(U"Uneven number of bytes: " + platform::String(n.begin(), n.end()) +
                  U". This is not a Word16 bytestream.");
}

}  // namespace locator::detail
