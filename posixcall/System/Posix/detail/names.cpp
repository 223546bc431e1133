/*
 * Checks names and copies them into the caller's CPath as NUL-terminated bytes, with both
 * overloads raising through one helper when a name is refused.
 */
#include "System/Posix/detail/names.hpp"

#include <cerrno>
#include <cstring>

#include <platform/core/exception.hpp>

namespace foundry::posixcall::detail {

namespace {
[[noreturn]] void invalidName(std::u32string_view location, std::optional<platform::String> filename) {
  throw platform::errnoToIOError(platform::String(location), EINVAL, std::nullopt, std::move(filename));
}
}  // namespace

void marshalName(const platform::String& name, std::u32string_view location,
                 const std::optional<platform::String>& filename, CPath& c) {
  const std::size_t n = name.size();
  char* d = c.prepare(n);
  bool bad = false;
  for (std::size_t k = 0; k < n; ++k) {
    platform::Char ch = name[k];
    // The loop runs to the end even after a bad character, which is stored cut to its low byte
    // (U+0141 becomes 0x41, 'A'), so the raise must come before the return.
    bad |= ch == 0 || ch > 0xFF;
    d[k] = static_cast<char>(ch);
  }
  if (bad) invalidName(location, filename);
}

void marshalName(const platform::ByteString& name, std::u32string_view location, CPath& c) {
  if (!name.empty() && std::memchr(name.data(), 0, name.size()) != nullptr)
    invalidName(location, std::nullopt);
  c.assign(name.data(), name.size());
}

}  // namespace foundry::posixcall::detail
