// System.OsPath
//
// The native path: `OsPath` (an `OsString`: on this platform a POSIX byte string) with every
// path rule, forwarded to System.OsPath.Posix.Internal, which gives the results; the facade only
// wraps and unwraps. Also the conversions of System.OsPath.Internal and the `_osp` literal.
//
//   namespace fp = foundry::system_ospath;
//   using fp::operator""_osp;
//   fp::OsPath p = U"/srv/notes.txt"_osp;                 // checked when compiled
//   fp::takeFileName(p);                                  // "notes.txt"
//   fp::combine(U"/usr"_osp, U"bin"_osp);                 // "/usr/bin", also U"/usr"_osp / U"bin"_osp
//   fp::normalise(U"//a/./b/"_osp);                       // "/a/b/"
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "System/Locator/detail/facade.hpp"
#include "System/OsPath/Internal.hpp"
#include "System/OsPath/Posix/Internal.hpp"
#include "System/OsString/Internal/Types.hpp"

namespace foundry {
namespace system_ospath {

// The native path and its unit.
using OsPath = system_osstring_internal_types::OsString;
using OsChar = system_osstring_internal_types::OsChar;

inline constexpr OsChar pathSeparator{{0x2F}};
inline constexpr std::array<OsChar, 1> pathSeparators{OsChar{{0x2F}}};
inline constexpr OsChar searchPathSeparator{{0x3A}};
inline constexpr OsChar extSeparator{{0x2E}};

namespace detail {
using R = system_ospath_posix_internal::detail::R;
[[nodiscard]] inline const platform::ShortByteString& unwrap(const OsPath& p) {
  return p.getOsString.getPosixString;
}
inline constexpr auto wrap = [](platform::ShortByteString s) {
  return OsPath{system_osstring_internal_types::PosixString{std::move(s)}};
};
}  // namespace detail

// Separators and search paths.
// Whether c is a path separator ('/'; under Windows rules also '\\').
[[nodiscard]] inline bool isPathSeparator(OsChar c) {
  return detail::R::isPathSeparator(c.getOsChar.getPosixChar);
}

// Whether c is searchPathSeparator.
[[nodiscard]] inline bool isSearchPathSeparator(OsChar c) {
  return detail::R::isSearchPathSeparator(c.getOsChar.getPosixChar);
}

// Whether c is '.'.
[[nodiscard]] inline bool isExtSeparator(OsChar c) {
  return detail::R::isExtSeparator(c.getOsChar.getPosixChar);
}

// The entries of a search-path string, in order (see the module comment for empty entries).
[[nodiscard]] inline std::vector<OsPath> splitSearchPath(const OsPath& s) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitSearchPath(detail::unwrap(s)));
}

// Drives, absolute paths and trailing separators.
// (drive, rest); drive followed by rest is x.
[[nodiscard]] inline std::pair<OsPath, OsPath> splitDrive(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitDrive(detail::unwrap(x)));
}

// a and b joined, a separator put between them unless a is empty, b is empty or a ends in one.
[[nodiscard]] inline OsPath joinDrive(const OsPath& a, const OsPath& b) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::joinDrive(detail::unwrap(a), detail::unwrap(b)));
}
[[nodiscard]] inline OsPath takeDrive(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeDrive(detail::unwrap(x)));
}
[[nodiscard]] inline bool hasDrive(const OsPath& x) {
  return detail::R::hasDrive(detail::unwrap(x));
}
[[nodiscard]] inline OsPath dropDrive(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropDrive(detail::unwrap(x)));
}

// Whether x is a drive and nothing else (false for the empty path).
[[nodiscard]] inline bool isDrive(const OsPath& x) { return detail::R::isDrive(detail::unwrap(x)); }

// Whether x has no drive, or only a letter drive without a separator.
[[nodiscard]] inline bool isRelative(const OsPath& x) {
  return detail::R::isRelative(detail::unwrap(x));
}
[[nodiscard]] inline bool isAbsolute(const OsPath& x) {
  return detail::R::isAbsolute(detail::unwrap(x));
}
[[nodiscard]] inline bool hasTrailingPathSeparator(const OsPath& x) {
  return detail::R::hasTrailingPathSeparator(detail::unwrap(x));
}
[[nodiscard]] inline OsPath addTrailingPathSeparator(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::addTrailingPathSeparator(detail::unwrap(x)));
}

// x without its trailing separators; a drive alone keeps them.
[[nodiscard]] inline OsPath dropTrailingPathSeparator(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::dropTrailingPathSeparator(detail::unwrap(x)));
}

// Combining and splitting.
// b when it is rooted or has a drive, else joinDrive(a, b); also `a / b`.
[[nodiscard]] inline OsPath combine(const OsPath& a, const OsPath& b) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::combine(detail::unwrap(a), detail::unwrap(b)));
}

// The drive, then each name with the separators that follow it; they concatenate to x.
[[nodiscard]] inline std::vector<OsPath> splitPath(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitPath(detail::unwrap(x)));
}

// splitPath's components without their trailing separators (a drive keeps its own).
[[nodiscard]] inline std::vector<OsPath> splitDirectories(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitDirectories(detail::unwrap(x)));
}

// File names and directories.
// (directory part, file name); "./" stands for an empty directory part.
[[nodiscard]] inline std::pair<OsPath, OsPath> splitFileName(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitFileName(detail::unwrap(x)));
}
[[nodiscard]] inline OsPath takeFileName(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeFileName(detail::unwrap(x)));
}
[[nodiscard]] inline OsPath replaceFileName(const OsPath& x, const OsPath& name) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceFileName(detail::unwrap(x), detail::unwrap(name)));
}
[[nodiscard]] inline OsPath dropFileName(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropFileName(detail::unwrap(x)));
}

// The directory part without trailing separators; "." when there is none.
[[nodiscard]] inline OsPath takeDirectory(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeDirectory(detail::unwrap(x)));
}

// dir joined with the file name of x.
[[nodiscard]] inline OsPath replaceDirectory(const OsPath& x, const OsPath& dir) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceDirectory(detail::unwrap(x), detail::unwrap(dir)));
}

// Extensions and base names; extension arguments are taken with or without their dot.
// (x without its last extension, the last extension from its '.').
[[nodiscard]] inline std::pair<OsPath, OsPath> splitExtension(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitExtension(detail::unwrap(x)));
}
[[nodiscard]] inline OsPath takeExtension(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeExtension(detail::unwrap(x)));
}

// `-<.>`: the last extension replaced (an empty ext removes it).
[[nodiscard]] inline OsPath replaceExtension(const OsPath& x, const OsPath& ext) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceExtension(detail::unwrap(x), detail::unwrap(ext)));
}
[[nodiscard]] inline OsPath dropExtension(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropExtension(detail::unwrap(x)));
}

// `<.>`: ext added after a '.' (x itself when ext is empty).
[[nodiscard]] inline OsPath addExtension(const OsPath& x, const OsPath& ext) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::addExtension(detail::unwrap(x), detail::unwrap(ext)));
}

// Whether the file name contains a '.'.
[[nodiscard]] inline bool hasExtension(const OsPath& x) {
  return detail::R::hasExtension(detail::unwrap(x));
}

// (x without its extensions, every extension from the file name's first '.').
[[nodiscard]] inline std::pair<OsPath, OsPath> splitExtensions(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline OsPath dropExtensions(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline OsPath takeExtensions(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline OsPath replaceExtensions(const OsPath& x, const OsPath& ext) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceExtensions(detail::unwrap(x), detail::unwrap(ext)));
}

// Whether ext ("." when empty) ends takeExtensions(x).
[[nodiscard]] inline bool isExtensionOf(const OsPath& ext, const OsPath& x) {
  return detail::R::isExtensionOf(detail::unwrap(ext), detail::unwrap(x));
}

// x without the suffix ext (a plain suffix test); x itself for an empty ext; nothing when x does not end in it.
[[nodiscard]] inline std::optional<OsPath> stripExtension(const OsPath& ext, const OsPath& x) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::stripExtension(detail::unwrap(ext), detail::unwrap(x)));
}

// The file name without its last extension.
[[nodiscard]] inline OsPath takeBaseName(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeBaseName(detail::unwrap(x)));
}

// The file name's base replaced, its last extension kept.
[[nodiscard]] inline OsPath replaceBaseName(const OsPath& x, const OsPath& base) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceBaseName(detail::unwrap(x), detail::unwrap(base)));
}

// Normalising, comparing and relative paths.
// One separator per run, no "." components, ".." kept; never empty.
[[nodiscard]] inline OsPath normalise(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::normalise(detail::unwrap(x)));
}

// Whether a and b are equal once normalised and stripped of trailing separators.
[[nodiscard]] inline bool equalLocator(const OsPath& a, const OsPath& b) {
  return detail::R::equalLocator(detail::unwrap(a), detail::unwrap(b));
}

// path relative to root when it lies under root ("." when they are equal), else path.
[[nodiscard]] inline OsPath makeRelative(const OsPath& root, const OsPath& path) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::makeRelative(detail::unwrap(root), detail::unwrap(path)));
}

// Validity.
// Whether x can name a file under these rules.
[[nodiscard]] inline bool isValid(const OsPath& x) { return detail::R::isValid(detail::unwrap(x)); }

// x repaired so that isValid holds (the empty path becomes "_").
[[nodiscard]] inline OsPath makeValid(const OsPath& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::makeValid(detail::unwrap(x)));
}

// The right fold of combine over parts (the empty list gives the empty path).
[[nodiscard]] inline OsPath joinPath(const std::vector<OsPath>& parts) {
  std::vector<platform::ShortByteString> raw;
  raw.reserve(parts.size());
  for (const auto& p : parts) raw.push_back(detail::unwrap(p));
  return detail::wrap(detail::R::joinPath(raw));
}

// The conversions and the literals of System.OsPath.Internal.
using system_ospath_internal::decodeFS;
using system_ospath_internal::decodeUtf;
using system_ospath_internal::decodeWith;
using system_ospath_internal::encodeFS;
using system_ospath_internal::encodeUtf;
using system_ospath_internal::encodeWith;
using system_ospath_internal::fromBytes;
using system_ospath_internal::osp;
using system_ospath_internal::pack;
using system_ospath_internal::unpack;
using system_ospath_internal::operator""_osp;

}  // namespace system_ospath

namespace system_osstring_internal_types_hidden {
// `</>` as an operator on OsPath values: system_ospath::combine(a, b), found by argument lookup.
[[nodiscard]] inline OsString operator/(const OsString& a, const OsString& b) {
  return system_ospath::combine(a, b);
}
}  // namespace system_osstring_internal_types_hidden
}  // namespace foundry
