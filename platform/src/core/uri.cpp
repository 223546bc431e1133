/*
 * Collects the characters that uriUnescapeTo hands over one by one into a string.
 */
#include <platform/core/uri.hpp>

namespace foundry::platform {

String uriUnescape(std::u32string_view s) {
  String out;
  out.reserve(s.size());
  uriUnescapeTo(std::span<const Char>(s.data(), s.size()), [&](Char c) { out += c; });
  return out;
}

}  // namespace foundry::platform
