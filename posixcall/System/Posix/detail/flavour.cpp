#include "System/Posix/detail/flavour.hpp"

#include <platform/bytes/bytearray.hpp>

#include "System/OsPath/Encoding/Internal/Hidden.hpp"

namespace posixcall::detail {

namespace {
namespace enc = system_ospath_encoding_internal_hidden;
using platform::String;
}  // namespace

String messageForm(const void* p, std::size_t n) {
  const char* s = static_cast<const char*>(p);
  try {
    return enc::peekLocatorPosix(enc::CStringLen(s, static_cast<platform::Int>(n)));
  } catch (const platform::IOException&) {
    String out;
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k) out.push_back(static_cast<unsigned char>(s[k]));
    return out;
  }
}

void throwInteriorNul(String filename) {
  throw platform::IOException(std::nullopt, platform::IOErrorType::InvalidArgument,
                              U"checkForInteriorNuls",
                              U"POSIX locators must not contain internal NUL octets.", std::nullopt,
                              std::move(filename));
}

void throwErrnoBytes(int err, std::u32string_view location, const void* p, std::size_t n) {
  String name = messageForm(p, n);
  throw platform::errnoToIOError(String(location), err, std::nullopt, std::move(name));
}

void throwErrnoChars(int err, std::u32string_view location, const String& path) {
  throw platform::errnoToIOError(String(location), err, std::nullopt, path);
}

void throwErrnoTwoPaths(int err, std::u32string_view location, const String& first,
                        const String& second) {
  String text(location);
  text += U" '";
  text += first;
  text += U"' to '";
  text += second;
  text += U"'";
  throw platform::errnoToIOError(std::move(text), err);
}

void checkLength(platform::Int n) {
  if (n < 0) platform::negativeSizeError(U"peekLocatorLen");
}

void marshalBytes(const void* p, std::size_t n, CPath& c) {
  if (n != 0 && std::memchr(p, 0, n) != nullptr) throwInteriorNul(messageForm(p, n));
  c.assign(p, n);
}

void marshalChars(const String& path, CPath& c) {
  enc::withLocatorPosix(path, [&](enc::CStringLen e) {
    std::size_t n = static_cast<std::size_t>(e.second);
    if (n != 0 && std::memchr(e.first, 0, n) != nullptr) throwInteriorNul(path);
    c.assign(e.first, n);
  });
}

CharFlavour::Path CharFlavour::fromBytes(const char* s, std::size_t n) {
  return enc::peekLocatorPosix(enc::CStringLen(s, static_cast<platform::Int>(n)));
}

}  // namespace posixcall::detail
