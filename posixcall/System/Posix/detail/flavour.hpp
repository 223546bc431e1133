// posixcall/System/Posix/detail/flavour.hpp
//
// Not to be included directly (the locator, Error, Files and IO modules include it): the three
// path flavours and the bodies of the errno helpers that they share.
//
// A flavour says how a path of its type reaches the C library (`withPath`: a NUL-terminated copy
// for the length of one action; a NUL byte in it raises the "checkForInteriorNuls" record before
// the action runs), how a failure names it (`raise`: the errno record with the path as file name,
// a byte path in its message form), how a failure of a two-path call is raised (`twoPaths`), and
// how a path result is built from bytes (`fromBytes`). The byte flavours take their bytes as
// they are; the character flavour encodes with the file-system encoding, fetched anew for each
// path, and checks the encoded bytes (a character path with a NUL would otherwise reach the C
// library cut short).
//
// errno is read right after the action (and the predicate), before anything else runs.
#pragma once

#include <cerrno>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>

#include "System/OsString/Internal/Types.hpp"

namespace foundry::posixcall::detail {

// A NUL-terminated copy of a path: on the stack up to 511 bytes, on the heap beyond. It does not
// move while it lives.
class CPath {
 public:
  CPath() noexcept = default;
  CPath(const CPath&) = delete;
  CPath& operator=(const CPath&) = delete;
  // Room for n bytes with a NUL after them, for the caller to fill.
  char* prepare(std::size_t n) {
    char* d = small_;
    if (n >= kSmall) {
      heap_.reset(new char[n + 1]);
      d = heap_.get();
    }
    d[n] = '\0';
    ptr_ = d;
    return d;
  }
  // Copies the n bytes at p and a NUL after them.
  void assign(const void* p, std::size_t n) {
    char* d = prepare(n);
    if (n != 0) std::memcpy(d, p, n);
  }
  [[nodiscard]] const char* get() const noexcept { return ptr_; }

 private:
  static constexpr std::size_t kSmall = 512;
  const char* ptr_ = small_;
  std::unique_ptr<char[]> heap_;
  char small_[kSmall];
};

// The characters a byte path shows in an error record: its bytes decoded with the file-system
// encoding, or one character a byte (its value as the code) when decoding raises an I/O error.
// Any other exception of the decoder passes on.
[[nodiscard]] platform::String messageForm(const void* p, std::size_t n);
// Raises the record of a path holding a NUL byte: invalid argument, location
// "checkForInteriorNuls", description "POSIX locators must not contain internal NUL octets.",
// no errno, the path as file name.
[[noreturn]] void throwInteriorNul(platform::String filename);
// The errno record for err with the location and the message form of the bytes as file name.
// The flavours throw it where they stand (one frame fewer for the exception to pass).
[[nodiscard]] platform::IOException errnoBytesRecord(int err, std::u32string_view location,
                                                     const void* p, std::size_t n);
// The errno record for err with the location and the character path as file name.
[[nodiscard]] platform::IOException errnoCharsRecord(int err, std::u32string_view location,
                                                     const platform::String& path);
// Raises the errno record for err located at location, with no file name.
[[noreturn]] void throwErrnoAt(int err, std::u32string_view location);
// Raises the errno record for err with no file name, located at location " '" first "' to '"
// second "'".
[[noreturn]] void throwErrnoTwoPaths(int err, std::u32string_view location,
                                     const platform::String& first, const platform::String& second);
// Raises ErrorCall "peekLocatorLen: negative size" for a negative n.
void checkLength(platform::Int n);
// The copy of n bytes of a byte path into c, after the NUL check.
void marshalBytes(const void* p, std::size_t n, CPath& c);
// The character path encoded with the current file-system encoding into c; its coding errors
// pass on, and a NUL in the encoded bytes raises the "checkForInteriorNuls" record.
void marshalChars(const platform::String& path, CPath& c);

// A new byte string holding a copy of the n bytes at p, its storage and count in one allocation
// (names and values are short, and a listing makes one a name).
[[nodiscard]] platform::ByteString copyBytes(const void* p, std::size_t n);

// The byte flavours: a byte string (`RawLocator`) and a `PosixString` (`PosixPath`).
template <class P>
struct ByteFlavour {
  using Path = P;
  static const platform::Word8* bytes(const Path& p) noexcept {
    if constexpr (std::is_same_v<Path, platform::ByteString>) {
      return p.data();
    } else {
      return p.getPosixString.data();
    }
  }
  static std::size_t size(const Path& p) noexcept {
    if constexpr (std::is_same_v<Path, platform::ByteString>) {
      return p.size();
    } else {
      return p.getPosixString.size();
    }
  }
  static void marshal(const Path& p, CPath& c) { marshalBytes(bytes(p), size(p), c); }
  [[noreturn]] static void raise(int err, std::u32string_view location, const Path& p) {
    throw errnoBytesRecord(err, location, bytes(p), size(p));
  }
  static platform::String message(const Path& p) { return messageForm(bytes(p), size(p)); }
  // A new path holding a copy of the n bytes at s.
  static Path fromBytes(const char* s, std::size_t n) {
    if constexpr (std::is_same_v<Path, platform::ByteString>) {
      return copyBytes(s, n);
    } else {
      return Path{platform::ShortByteString(s, n)};
    }
  }
  // The bytes of a, then the ASCII bytes of mid, then those of b.
  static Path join(const Path& a, std::string_view mid, const Path& b) {
    const std::size_t n = size(a), m = mid.size(), k = size(b);
    auto fill = [&](platform::Word8* d) {
      if (n != 0) std::memcpy(d, bytes(a), n);
      if (m != 0) std::memcpy(d + n, mid.data(), m);
      if (k != 0) std::memcpy(d + n + m, bytes(b), k);
    };
    if constexpr (std::is_same_v<Path, platform::ByteString>) {
      return platform::ByteString::create(n + m + k, fill);
    } else {
      return Path{platform::ShortByteString::create(n + m + k, fill)};
    }
  }
};
using BytesFlavour = ByteFlavour<platform::ByteString>;
using PosixFlavour = ByteFlavour<system_osstring_internal_types::PosixString>;

// The character flavour: a character string (`Locator`).
struct CharFlavour {
  using Path = platform::String;
  static void marshal(const Path& p, CPath& c) { marshalChars(p, c); }
  [[noreturn]] static void raise(int err, std::u32string_view location, const Path& p) {
    throw errnoCharsRecord(err, location, p);
  }
  static const platform::String& message(const Path& p) noexcept { return p; }
  // The bytes decoded with the current file-system encoding.
  static Path fromBytes(const char* s, std::size_t n);
  // The characters of a, then those of the ASCII text mid, then those of b.
  static Path join(const Path& a, std::string_view mid, const Path& b);
};

// Runs act(c_string) on a NUL-terminated copy of the path, which lives until act returns.
template <class Fl, class F>
decltype(auto) withPath(const typename Fl::Path& path, F&& act) {
  CPath c;
  Fl::marshal(path, c);
  return std::forward<F>(act)(c.get());
}

// True when a C int result is -1: the one predicate shared by the modules (and by directory
// operations, for their own calls).
[[nodiscard]] constexpr bool isMinusOne(int r) noexcept { return r == -1; }

// The predicates of the helpers.
struct IsMinus1 {
  template <class R>
  constexpr bool operator()(R r) const noexcept {
    static_assert(std::is_integral_v<R> && std::is_signed_v<R>, "a signed integral result");
    return r == static_cast<R>(-1);
  }
};
struct IsNull {
  template <class R>
  constexpr bool operator()(R* r) const noexcept {
    return r == nullptr;
  }
};

// The library's own operations make their call through these and raise after the call's frame
// (and its path buffer) is gone: an exception that passes fewer frames and clean-ups costs less.
// The errno of a call that returned -1, read right after it; 0 when it succeeded.
template <class A>
int errnoOf(A&& act) {
  if (IsMinus1{}(act())) return errno;
  return 0;
}
// The same, making the call again while it fails with EINTR.
template <class A>
int errnoOfRetry(A&& act) {
  for (;;) {
    if (!IsMinus1{}(act())) return 0;
    int err = errno;
    if (err != EINTR) return err;
  }
}

// Runs act(); when pred holds on its result, raises the errno record of the flavour.
template <class Fl, class P, class A>
auto errnoPathIf(P&& pred, std::u32string_view location, const typename Fl::Path& path, A&& act) {
  auto r = act();
  if (!pred(r)) return r;
  int err = errno;
  Fl::raise(err, location, path);
}

// The same, running act() again for as long as it fails with EINTR.
template <class Fl, class P, class A>
auto errnoPathIfRetry(P&& pred, std::u32string_view location, const typename Fl::Path& path,
                      A&& act) {
  for (;;) {
    auto r = act();
    if (!pred(r)) return r;
    int err = errno;
    if (err != EINTR) Fl::raise(err, location, path);
  }
}

// The two-path call: -1 raises the record with no file name and both paths in the location; no
// retry. The byte flavours compute both message forms before the call, the first path's first;
// the character flavour's paths are their own message forms.
template <class Fl, class A>
void errnoTwoPathsIfMinus1_(std::u32string_view location, const typename Fl::Path& first,
                            const typename Fl::Path& second, A&& act) {
  if constexpr (std::is_same_v<Fl, CharFlavour>) {
    auto r = act();
    if (IsMinus1{}(r)) {
      int err = errno;
      throwErrnoTwoPaths(err, location, first, second);
    }
  } else {
    platform::String m1 = Fl::message(first);
    platform::String m2 = Fl::message(second);
    auto r = act();
    if (IsMinus1{}(r)) {
      int err = errno;
      throwErrnoTwoPaths(err, location, m1, m2);
    }
  }
}

}  // namespace foundry::posixcall::detail
