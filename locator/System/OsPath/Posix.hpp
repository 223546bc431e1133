// System.OsPath.Posix
//
// POSIX paths: `PosixPath` (a `PosixString` of bytes) with every path rule, forwarded to
// System.OsPath.Posix.Internal; the facade only wraps and unwraps. The `_pstr` literal encodes
// in strict UTF-8 and checks the POSIX rule (not empty, no NUL) when compiled.
//
//   namespace pp = system_ospath_posix;
//   using pp::operator""_pstr;
//   pp::splitExtension(U"a/b.tar.gz"_pstr);              // {"a/b.tar", ".gz"}
//   pp::makeRelative(U"/home"_pstr, U"/home/bob"_pstr);  // "bob"
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "System/Locator/detail/facade.hpp"
#include "System/Locator/detail/literals.hpp"
#include "System/OsPath/Posix/Internal.hpp"
#include "System/OsString/Internal/Types.hpp"

namespace system_ospath_posix {

// The POSIX path and its unit.
using PosixPath = system_osstring_internal_types::PosixString;
using PosixChar = system_osstring_internal_types::PosixChar;

inline constexpr PosixChar pathSeparator{0x2F};
inline constexpr std::array<PosixChar, 1> pathSeparators{PosixChar{0x2F}};
inline constexpr PosixChar searchPathSeparator{0x3A};
inline constexpr PosixChar extSeparator{0x2E};

namespace detail {
using R = system_ospath_posix_internal::detail::R;
[[nodiscard]] inline const platform::ShortByteString& unwrap(const PosixPath& p) {
  return p.getPosixString;
}
inline constexpr auto wrap = [](platform::ShortByteString s) { return PosixPath{std::move(s)}; };
}  // namespace detail

// Separators and search paths.
// Whether c is a path separator ('/'; under Windows rules also '\\').
[[nodiscard]] inline bool isPathSeparator(PosixChar c) {
  return detail::R::isPathSeparator(c.getPosixChar);
}

// Whether c is searchPathSeparator.
[[nodiscard]] inline bool isSearchPathSeparator(PosixChar c) {
  return detail::R::isSearchPathSeparator(c.getPosixChar);
}

// Whether c is '.'.
[[nodiscard]] inline bool isExtSeparator(PosixChar c) {
  return detail::R::isExtSeparator(c.getPosixChar);
}

// The entries of a search-path string, in order (see the module comment for empty entries).
[[nodiscard]] inline std::vector<PosixPath> splitSearchPath(const PosixPath& s) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitSearchPath(detail::unwrap(s)));
}

// Drives, absolute paths and trailing separators.
// (drive, rest); drive followed by rest is x.
[[nodiscard]] inline std::pair<PosixPath, PosixPath> splitDrive(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitDrive(detail::unwrap(x)));
}

// a and b joined, a separator put between them unless a is empty, b is empty or a ends in one.
[[nodiscard]] inline PosixPath joinDrive(const PosixPath& a, const PosixPath& b) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::joinDrive(detail::unwrap(a), detail::unwrap(b)));
}
[[nodiscard]] inline PosixPath takeDrive(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeDrive(detail::unwrap(x)));
}
[[nodiscard]] inline bool hasDrive(const PosixPath& x) {
  return detail::R::hasDrive(detail::unwrap(x));
}
[[nodiscard]] inline PosixPath dropDrive(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropDrive(detail::unwrap(x)));
}

// Whether x is a drive and nothing else (false for the empty path).
[[nodiscard]] inline bool isDrive(const PosixPath& x) {
  return detail::R::isDrive(detail::unwrap(x));
}

// Whether x has no drive, or only a letter drive without a separator.
[[nodiscard]] inline bool isRelative(const PosixPath& x) {
  return detail::R::isRelative(detail::unwrap(x));
}
[[nodiscard]] inline bool isAbsolute(const PosixPath& x) {
  return detail::R::isAbsolute(detail::unwrap(x));
}
[[nodiscard]] inline bool hasTrailingPathSeparator(const PosixPath& x) {
  return detail::R::hasTrailingPathSeparator(detail::unwrap(x));
}
[[nodiscard]] inline PosixPath addTrailingPathSeparator(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::addTrailingPathSeparator(detail::unwrap(x)));
}

// x without its trailing separators; a drive alone keeps them.
[[nodiscard]] inline PosixPath dropTrailingPathSeparator(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::dropTrailingPathSeparator(detail::unwrap(x)));
}

// Combining and splitting.
// b when it is rooted or has a drive, else joinDrive(a, b); also `a / b`.
[[nodiscard]] inline PosixPath combine(const PosixPath& a, const PosixPath& b) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::combine(detail::unwrap(a), detail::unwrap(b)));
}

// The drive, then each name with the separators that follow it; they concatenate to x.
[[nodiscard]] inline std::vector<PosixPath> splitPath(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitPath(detail::unwrap(x)));
}

// splitPath's components without their trailing separators (a drive keeps its own).
[[nodiscard]] inline std::vector<PosixPath> splitDirectories(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitDirectories(detail::unwrap(x)));
}

// File names and directories.
// (directory part, file name); "./" stands for an empty directory part.
[[nodiscard]] inline std::pair<PosixPath, PosixPath> splitFileName(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitFileName(detail::unwrap(x)));
}
[[nodiscard]] inline PosixPath takeFileName(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeFileName(detail::unwrap(x)));
}
[[nodiscard]] inline PosixPath replaceFileName(const PosixPath& x, const PosixPath& name) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceFileName(detail::unwrap(x), detail::unwrap(name)));
}
[[nodiscard]] inline PosixPath dropFileName(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropFileName(detail::unwrap(x)));
}

// The directory part without trailing separators; "." when there is none.
[[nodiscard]] inline PosixPath takeDirectory(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeDirectory(detail::unwrap(x)));
}

// dir joined with the file name of x.
[[nodiscard]] inline PosixPath replaceDirectory(const PosixPath& x, const PosixPath& dir) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceDirectory(detail::unwrap(x), detail::unwrap(dir)));
}

// Extensions and base names; extension arguments are taken with or without their dot.
// (x without its last extension, the last extension from its '.').
[[nodiscard]] inline std::pair<PosixPath, PosixPath> splitExtension(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitExtension(detail::unwrap(x)));
}
[[nodiscard]] inline PosixPath takeExtension(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeExtension(detail::unwrap(x)));
}

// `-<.>`: the last extension replaced (an empty ext removes it).
[[nodiscard]] inline PosixPath replaceExtension(const PosixPath& x, const PosixPath& ext) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceExtension(detail::unwrap(x), detail::unwrap(ext)));
}
[[nodiscard]] inline PosixPath dropExtension(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropExtension(detail::unwrap(x)));
}

// `<.>`: ext added after a '.' (x itself when ext is empty).
[[nodiscard]] inline PosixPath addExtension(const PosixPath& x, const PosixPath& ext) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::addExtension(detail::unwrap(x), detail::unwrap(ext)));
}

// Whether the file name contains a '.'.
[[nodiscard]] inline bool hasExtension(const PosixPath& x) {
  return detail::R::hasExtension(detail::unwrap(x));
}

// (x without its extensions, every extension from the file name's first '.').
[[nodiscard]] inline std::pair<PosixPath, PosixPath> splitExtensions(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline PosixPath dropExtensions(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline PosixPath takeExtensions(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline PosixPath replaceExtensions(const PosixPath& x, const PosixPath& ext) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceExtensions(detail::unwrap(x), detail::unwrap(ext)));
}

// Whether ext ("." when empty) ends takeExtensions(x).
[[nodiscard]] inline bool isExtensionOf(const PosixPath& ext, const PosixPath& x) {
  return detail::R::isExtensionOf(detail::unwrap(ext), detail::unwrap(x));
}

// x without the suffix ext (a plain suffix test); x itself for an empty ext; nothing when x does not end in it.
[[nodiscard]] inline std::optional<PosixPath> stripExtension(const PosixPath& ext,
                                                             const PosixPath& x) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::stripExtension(detail::unwrap(ext), detail::unwrap(x)));
}

// The file name without its last extension.
[[nodiscard]] inline PosixPath takeBaseName(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeBaseName(detail::unwrap(x)));
}

// The file name's base replaced, its last extension kept.
[[nodiscard]] inline PosixPath replaceBaseName(const PosixPath& x, const PosixPath& base) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceBaseName(detail::unwrap(x), detail::unwrap(base)));
}

// Normalising, comparing and relative paths.
// One separator per run, no "." components, ".." kept; never empty.
[[nodiscard]] inline PosixPath normalise(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::normalise(detail::unwrap(x)));
}

// Whether a and b are equal once normalised and stripped of trailing separators.
[[nodiscard]] inline bool equalLocator(const PosixPath& a, const PosixPath& b) {
  return detail::R::equalLocator(detail::unwrap(a), detail::unwrap(b));
}

// path relative to root when it lies under root ("." when they are equal), else path.
[[nodiscard]] inline PosixPath makeRelative(const PosixPath& root, const PosixPath& path) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::makeRelative(detail::unwrap(root), detail::unwrap(path)));
}

// Validity.
// Whether x can name a file under these rules.
[[nodiscard]] inline bool isValid(const PosixPath& x) {
  return detail::R::isValid(detail::unwrap(x));
}

// x repaired so that isValid holds (the empty path becomes "_").
[[nodiscard]] inline PosixPath makeValid(const PosixPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::makeValid(detail::unwrap(x)));
}

// The right fold of combine over parts (the empty list gives the empty path).
[[nodiscard]] inline PosixPath joinPath(const std::vector<PosixPath>& parts) {
  std::vector<platform::ShortByteString> raw;
  raw.reserve(parts.size());
  for (const auto& p : parts) raw.push_back(detail::unwrap(p));
  return detail::wrap(detail::R::joinPath(raw));
}

// The literal constructor `pstr` of the reflection model: as an expression, the text encoded in
// strict UTF-8 (failing with the encoding failure's display), then checked with isValid
// (failing with "locator not valid: " and the path as a string literal), then lifted; as a
// pattern, a type or declarations it fails with "illegal QuasiQuote (allowed as expression only,
// used as a pattern)" (a type, a declaration).
[[nodiscard]] const platform::QuasiQuoter& pstr();

// The literal as a POSIX path, a constant: strict UTF-8, then the POSIX rule. An unencodable
// character, an empty literal or a NUL fails the compilation.
template <system_osstring_detail::LiteralText T>
consteval PosixPath operator""_pstr() {
  if constexpr (!system_osstring_detail::allScalars(T)) {
    static_assert(system_osstring_detail::allScalars(T),
                  "Cannot decode input: pstr: the literal holds a character that UTF-8 cannot "
                  "encode (a surrogate code point or a code above U+10FFFF)");
    return PosixPath{};
  } else {
    static_assert(
        locator::detail::validPosixLiteral<T>(),
        "locator not valid: pstr: the literal is no valid POSIX path (empty, or holding NUL)");
    return PosixPath{
        platform::ShortByteString::fromStatic(system_osstring_detail::Utf8Bytes<T>::bytes.data(),
                                              system_osstring_detail::Utf8Bytes<T>::bytes.size())};
  }
}

}  // namespace system_ospath_posix

namespace system_osstring_internal_types_hidden {
// `</>` as an operator on PosixPath values: system_ospath_posix::combine(a, b), found by argument lookup.
[[nodiscard]] inline PosixString operator/(const PosixString& a, const PosixString& b) {
  return system_ospath_posix::combine(a, b);
}
}  // namespace system_osstring_internal_types_hidden
