/*
 * Converts file names between raw bytes, character strings and the C form handed to system calls,
 * and builds the I/O errors that carry them. ASCII text under a UTF-8 file-system encoding is
 * copied directly; the rest goes through the encoding's codec. Marshalling refuses a name with a
 * NUL inside, since a C call would stop at it and act on a shorter path. Error building decodes
 * leniently, so a bad name does not hide the failure being reported.
 */
#include "System/Posix/detail/flavour.hpp"

#include <memory>

#include <platform/bytes/bytearray.hpp>
#include <platform/text/fsencoding.hpp>

#include "System/OsPath/Encoding/Internal/Hidden.hpp"

namespace foundry::posixcall::detail {

namespace {
namespace enc = system_ospath_encoding_internal_hidden;
using platform::String;

// Whether the current file-system encoding is one of the UTF-8 codecs ("UTF-8", or with its
// recovery mode after "//"): they all code ASCII as itself, which the conversions below do
// without making a codec. Anything else goes through the encoding's own codec.
bool fsIsUtf8() {
  // Holding the encoding here keeps it alive while its name is viewed.
  std::shared_ptr<const platform::TextEncoding> e = platform::getFileSystemEncoding();
  std::u32string_view name = e->textEncodingName;
  // The slashes are part of the prefix, so a name that merely begins with "UTF-8" does not match.
  return name == U"UTF-8" || name.starts_with(U"UTF-8//");
}

bool allAscii(const unsigned char* p, std::size_t n) noexcept {
  unsigned char any = 0;
  // The top bit survives the OR if any byte has it: 0x61 | 0xC3 = 0xE3, not ASCII. Empty input
  // gives 0 and counts as ASCII.
  for (std::size_t k = 0; k < n; ++k) any |= p[k];
  return any < 0x80;
}

// The n bytes at p decoded with the file-system encoding; its failures pass on.
String decodeFs(const char* p, std::size_t n) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  // The byte scan comes first, so the encoding is looked up only for names that could take the
  // short way.
  if (allAscii(b, n) && fsIsUtf8()) return String(b, b + n);
  return enc::peekLocatorPosix(enc::CStringLen(p, static_cast<platform::Int>(n)));
}
}  // namespace

String messageForm(const void* p, std::size_t n) {
  const char* s = static_cast<const char*>(p);
  try {
    return decodeFs(s, n);
  } catch (const platform::IOException&) {
    // An undecodable name falls back to one character a byte, so the caller still gets its own
    // error and not a decoding one.
    String out;
    out.reserve(n);
    // Without the unsigned cast, a byte such as 0xFF could sign-extend to a huge code instead of
    // U+00FF.
    for (std::size_t k = 0; k < n; ++k) out.push_back(static_cast<unsigned char>(s[k]));
    return out;
  }
}

platform::ByteString copyBytes(const void* p, std::size_t n) {
  if (n == 0) return {};
  // Left uninitialised, as the copy below fills all n bytes.
  std::shared_ptr<platform::Word8[]> storage = std::make_shared_for_overwrite<platform::Word8[]>(n);
  std::memcpy(storage.get(), p, n);
  const platform::Word8* data = storage.get();
  // Shares ownership of the array while pointing at its first byte, so the array is still released
  // as an array.
  return platform::ByteString(std::shared_ptr<const platform::Word8>(std::move(storage), data), data, n);
}

void throwInteriorNul(String filename) {
  throw platform::IOException(std::nullopt, platform::IOErrorType::InvalidArgument,
                              U"checkForInteriorNuls",
                              U"POSIX locators must not contain internal NUL octets.", std::nullopt,
                              std::move(filename));
}

platform::IOException errnoBytesRecord(int err, std::u32string_view location, const void* p,
                                       std::size_t n) {
  return platform::errnoToIOError(String(location), err, std::nullopt, messageForm(p, n));
}

platform::IOException errnoCharsRecord(int err, std::u32string_view location, const String& path) {
  return platform::errnoToIOError(String(location), err, std::nullopt, path);
}

void throwErrnoAt(int err, std::u32string_view location) {
  throw platform::errnoToIOError(String(location), err);
}

void throwErrnoTwoPaths(int err, std::u32string_view location, const String& first,
                        const String& second) {
  // Both paths go into the location text, as in "rename 'a' to 'b'", and the record's file name
  // stays unset.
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
  // Checked before the assignment, so a refused name leaves c as it was.
  if (n != 0 && std::memchr(p, 0, n) != nullptr) throwInteriorNul(messageForm(p, n));
  c.assign(p, n);
}

void marshalChars(const String& path, CPath& c) {
  const platform::Char* src = path.data();
  const std::size_t n = path.size();
  platform::Char any = 0;
  for (std::size_t k = 0; k < n; ++k) any |= src[k];
  if (any < 0x80 && fsIsUtf8()) {
    char* __restrict d = c.prepare(n);
    unsigned char zero = 0;
    for (std::size_t k = 0; k < n; ++k) {
      d[k] = static_cast<char>(src[k]);
      // The NUL test is gathered during the copy and acted on afterwards, so on refusal c has
      // already been overwritten.
      zero |= src[k] == 0;
    }
    if (zero != 0) throwInteriorNul(path);
    return;
  }
  enc::withLocatorPosix(path, [&](enc::CStringLen e) {
    std::size_t k = static_cast<std::size_t>(e.second);
    // The encoded bytes are tested, not the characters, because they are what the C call will
    // read.
    if (k != 0 && std::memchr(e.first, 0, k) != nullptr) throwInteriorNul(path);
    c.assign(e.first, k);
  });
}

// Unlike messageForm, this lets a decoding failure reach the caller.
CharFlavour::Path CharFlavour::fromBytes(const char* s, std::size_t n) { return decodeFs(s, n); }

CharFlavour::Path CharFlavour::join(const Path& a, std::string_view mid, const Path& b) {
  String out;
  out.reserve(a.size() + mid.size() + b.size());
  out += a;
  // Widened byte by byte without decoding, so mid should be ASCII, such as a separator.
  for (char c : mid) out.push_back(static_cast<unsigned char>(c));
  out += b;
  return out;
}

}  // namespace foundry::posixcall::detail
