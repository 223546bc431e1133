// System.OsPath.Windows.Internal
//
// The Windows path rules over the 16-bit units of a WindowsString (the platform's short byte
// string read as little-endian units, low byte first). The same operations with the same results
// as System.Locator.Windows, unit for unit, except that case folding takes each unit's value as a
// code point (low 16 bits kept), so surrogates and characters beyond the Basic Multilingual Plane
// never fold. Every piece cut out of a path is a fresh copy of exactly its length.
//
// A string of odd byte length is no sequence of units: an operation stops with the ErrorCall
// "Uneven number of bytes: <n>. This is not a Word16 bytestream." as soon as it reads units of
// such an argument, and only then (an emptiness test reads nothing, combine(a, empty) returns a
// unread, addExtension(p, empty) returns p, stripExtension compares bytes).
//
//   using namespace system_ospath_windows_internal;
//   splitDrive(units(u"\\\\srv\\x"));     // {u"\\\\srv\\", u"x"}
//   toLower(0x00C9);                         // 0x00E9
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "System/Locator/detail/families.hpp"
#include "System/Locator/detail/rules.hpp"
#include "System/Locator/detail/short_store.hpp"

namespace system_ospath_windows_internal {

namespace detail {
using R = locator::detail::Rules<locator::detail::Word16Family<locator::detail::ShortStore>>;
}  // namespace detail

inline constexpr platform::Word16 pathSeparator = 0x5C;
inline constexpr std::array<platform::Word16, 2> pathSeparators{0x5C, 0x2F};
inline constexpr platform::Word16 searchPathSeparator = 0x3B;
inline constexpr platform::Word16 extSeparator = 0x2E;

// Separators and search paths.
// Whether c is a path separator ('/'; under Windows rules also '\\').
[[nodiscard]] inline bool isPathSeparator(platform::Word16 c) {
  return detail::R::isPathSeparator(c);
}

// Whether c is searchPathSeparator.
[[nodiscard]] inline bool isSearchPathSeparator(platform::Word16 c) {
  return detail::R::isSearchPathSeparator(c);
}

// Whether c is '.'.
[[nodiscard]] inline bool isExtSeparator(platform::Word16 c) {
  return detail::R::isExtSeparator(c);
}

// The entries of a search-path string, in order (see the module comment for empty entries).
[[nodiscard]] inline std::vector<platform::ShortByteString> splitSearchPath(
    const platform::ShortByteString& s) {
  return detail::R::splitSearchPath(s);
}

// Drives, absolute paths and trailing separators.
// (drive, rest); drive followed by rest is x.
[[nodiscard]] inline std::pair<platform::ShortByteString, platform::ShortByteString> splitDrive(
    const platform::ShortByteString& x) {
  return detail::R::splitDrive(x);
}

// a and b joined, a separator put between them unless a is empty, b is empty or a ends in one.
[[nodiscard]] inline platform::ShortByteString joinDrive(const platform::ShortByteString& a,
                                                         const platform::ShortByteString& b) {
  return detail::R::joinDrive(a, b);
}
[[nodiscard]] inline platform::ShortByteString takeDrive(const platform::ShortByteString& x) {
  return detail::R::takeDrive(x);
}
[[nodiscard]] inline bool hasDrive(const platform::ShortByteString& x) {
  return detail::R::hasDrive(x);
}
[[nodiscard]] inline platform::ShortByteString dropDrive(const platform::ShortByteString& x) {
  return detail::R::dropDrive(x);
}

// Whether x is a drive and nothing else (false for the empty path).
[[nodiscard]] inline bool isDrive(const platform::ShortByteString& x) {
  return detail::R::isDrive(x);
}

// Whether x has no drive, or only a letter drive without a separator.
[[nodiscard]] inline bool isRelative(const platform::ShortByteString& x) {
  return detail::R::isRelative(x);
}
[[nodiscard]] inline bool isAbsolute(const platform::ShortByteString& x) {
  return detail::R::isAbsolute(x);
}
[[nodiscard]] inline bool hasTrailingPathSeparator(const platform::ShortByteString& x) {
  return detail::R::hasTrailingPathSeparator(x);
}
[[nodiscard]] inline platform::ShortByteString addTrailingPathSeparator(
    const platform::ShortByteString& x) {
  return detail::R::addTrailingPathSeparator(x);
}

// x without its trailing separators; a drive alone keeps them.
[[nodiscard]] inline platform::ShortByteString dropTrailingPathSeparator(
    const platform::ShortByteString& x) {
  return detail::R::dropTrailingPathSeparator(x);
}

// The drive grammar behind splitDrive: a letter drive, the long forms (\\?\UNC\share, \\?\d:),
// a share, as (drive, rest) when the form matches at the start.
[[nodiscard]] inline std::optional<std::pair<platform::ShortByteString, platform::ShortByteString>>
readDriveLetter(const platform::ShortByteString& x) {
  return detail::R::readDriveLetter(x);
}
[[nodiscard]] inline std::optional<std::pair<platform::ShortByteString, platform::ShortByteString>>
readDriveUNC(const platform::ShortByteString& x) {
  return detail::R::readDriveUNC(x);
}
[[nodiscard]] inline std::optional<std::pair<platform::ShortByteString, platform::ShortByteString>>
readDriveShare(const platform::ShortByteString& x) {
  return detail::R::readDriveShare(x);
}

// (the units up to the first separator and the separators after them, the rest).
[[nodiscard]] inline std::pair<platform::ShortByteString, platform::ShortByteString>
readDriveShareName(const platform::ShortByteString& name) {
  return detail::R::readDriveShareName(name);
}

// (prefix followed by the separators that start s, the rest of s).
[[nodiscard]] inline std::pair<platform::ShortByteString, platform::ShortByteString> addSlash(
    const platform::ShortByteString& prefix, const platform::ShortByteString& s) {
  return detail::R::addSlash(prefix, s);
}

// Combining and splitting (`</>`).
// b when it is rooted or has a drive, else joinDrive(a, b).
[[nodiscard]] inline platform::ShortByteString combine(const platform::ShortByteString& a,
                                                       const platform::ShortByteString& b) {
  return detail::R::combine(a, b);
}

// The drive, then each name with the separators that follow it; they concatenate to x.
[[nodiscard]] inline std::vector<platform::ShortByteString> splitPath(
    const platform::ShortByteString& x) {
  return detail::R::splitPath(x);
}

// splitPath's components without their trailing separators (a drive keeps its own).
[[nodiscard]] inline std::vector<platform::ShortByteString> splitDirectories(
    const platform::ShortByteString& x) {
  return detail::R::splitDirectories(x);
}

// File names and directories.
// The drive-aware core split (directory part, file name), the directory part left empty.
[[nodiscard]] inline std::pair<platform::ShortByteString, platform::ShortByteString> splitFileName_(
    const platform::ShortByteString& x) {
  return detail::R::splitFileName_(x);
}

// (directory part, file name); "./" stands for an empty directory part.
[[nodiscard]] inline std::pair<platform::ShortByteString, platform::ShortByteString> splitFileName(
    const platform::ShortByteString& x) {
  return detail::R::splitFileName(x);
}
[[nodiscard]] inline platform::ShortByteString takeFileName(const platform::ShortByteString& x) {
  return detail::R::takeFileName(x);
}
[[nodiscard]] inline platform::ShortByteString replaceFileName(
    const platform::ShortByteString& x, const platform::ShortByteString& name) {
  return detail::R::replaceFileName(x, name);
}
[[nodiscard]] inline platform::ShortByteString dropFileName(const platform::ShortByteString& x) {
  return detail::R::dropFileName(x);
}

// The directory part without trailing separators; "." when there is none.
[[nodiscard]] inline platform::ShortByteString takeDirectory(const platform::ShortByteString& x) {
  return detail::R::takeDirectory(x);
}

// dir joined with the file name of x.
[[nodiscard]] inline platform::ShortByteString replaceDirectory(
    const platform::ShortByteString& x, const platform::ShortByteString& dir) {
  return detail::R::replaceDirectory(x, dir);
}

// Extensions and base names; extension arguments are taken with or without their dot.
// (x without its last extension, the last extension from its '.').
[[nodiscard]] inline std::pair<platform::ShortByteString, platform::ShortByteString> splitExtension(
    const platform::ShortByteString& x) {
  return detail::R::splitExtension(x);
}
[[nodiscard]] inline platform::ShortByteString takeExtension(const platform::ShortByteString& x) {
  return detail::R::takeExtension(x);
}

// `-<.>`: the last extension replaced (an empty ext removes it).
[[nodiscard]] inline platform::ShortByteString replaceExtension(
    const platform::ShortByteString& x, const platform::ShortByteString& ext) {
  return detail::R::replaceExtension(x, ext);
}
[[nodiscard]] inline platform::ShortByteString dropExtension(const platform::ShortByteString& x) {
  return detail::R::dropExtension(x);
}

// `<.>`: ext added after a '.' (x itself when ext is empty).
[[nodiscard]] inline platform::ShortByteString addExtension(const platform::ShortByteString& x,
                                                            const platform::ShortByteString& ext) {
  return detail::R::addExtension(x, ext);
}

// Whether the file name contains a '.'.
[[nodiscard]] inline bool hasExtension(const platform::ShortByteString& x) {
  return detail::R::hasExtension(x);
}

// (x without its extensions, every extension from the file name's first '.').
[[nodiscard]] inline std::pair<platform::ShortByteString, platform::ShortByteString>
splitExtensions(const platform::ShortByteString& x) {
  return detail::R::splitExtensions(x);
}
[[nodiscard]] inline platform::ShortByteString dropExtensions(const platform::ShortByteString& x) {
  return detail::R::dropExtensions(x);
}
[[nodiscard]] inline platform::ShortByteString takeExtensions(const platform::ShortByteString& x) {
  return detail::R::takeExtensions(x);
}
[[nodiscard]] inline platform::ShortByteString replaceExtensions(
    const platform::ShortByteString& x, const platform::ShortByteString& ext) {
  return detail::R::replaceExtensions(x, ext);
}

// Whether ext ("." when empty) ends takeExtensions(x).
[[nodiscard]] inline bool isExtensionOf(const platform::ShortByteString& ext,
                                        const platform::ShortByteString& x) {
  return detail::R::isExtensionOf(ext, x);
}

// x without the suffix ext (a plain suffix test); x itself for an empty ext; nothing when x does not end in it.
[[nodiscard]] inline std::optional<platform::ShortByteString> stripExtension(
    const platform::ShortByteString& ext, const platform::ShortByteString& x) {
  return detail::R::stripExtension(ext, x);
}

// The file name without its last extension.
[[nodiscard]] inline platform::ShortByteString takeBaseName(const platform::ShortByteString& x) {
  return detail::R::takeBaseName(x);
}

// The file name's base replaced, its last extension kept.
[[nodiscard]] inline platform::ShortByteString replaceBaseName(
    const platform::ShortByteString& x, const platform::ShortByteString& base) {
  return detail::R::replaceBaseName(x, base);
}

// Normalising, comparing and relative paths.
// One separator per run, no "." components, ".." kept; never empty.
[[nodiscard]] inline platform::ShortByteString normalise(const platform::ShortByteString& x) {
  return detail::R::normalise(x);
}

// Whether a and b are equal once normalised and stripped of trailing separators.
[[nodiscard]] inline bool equalLocator(const platform::ShortByteString& a,
                                       const platform::ShortByteString& b) {
  return detail::R::equalLocator(a, b);
}

// path relative to root when it lies under root ("." when they are equal), else path.
[[nodiscard]] inline platform::ShortByteString makeRelative(const platform::ShortByteString& root,
                                                            const platform::ShortByteString& path) {
  return detail::R::makeRelative(root, path);
}

// The anchor of x as makeRelative compares it (case-folded, separators made pathSeparator).
[[nodiscard]] inline platform::ShortByteString makeRelative_takeAbs(
    const platform::ShortByteString& x) {
  return detail::R::makeRelative_takeAbs(x);
}

// x without its anchor.
[[nodiscard]] inline platform::ShortByteString makeRelative_dropAbs(
    const platform::ShortByteString& x) {
  return detail::R::makeRelative_dropAbs(x);
}

// Validity.
// Whether x can name a file under these rules.
[[nodiscard]] inline bool isValid(const platform::ShortByteString& x) {
  return detail::R::isValid(x);
}

// x repaired so that isValid holds (the empty path becomes "_").
[[nodiscard]] inline platform::ShortByteString makeValid(const platform::ShortByteString& x) {
  return detail::R::makeValid(x);
}

// The right fold of combine over parts, in one pass (the empty list gives the empty path).
[[nodiscard]] inline platform::ShortByteString joinPath(
    const std::vector<platform::ShortByteString>& parts) {
  return detail::R::joinPath(parts);
}
template <class Range>
[[nodiscard]] platform::ShortByteString joinPath(const Range& parts) {
  return detail::R::joinPath(parts);
}

// The case folding of comparisons: the unit's value through the Unicode simple lower-case
// mapping, low 16 bits kept; a unit without a mapping (a surrogate among them) is itself.
[[nodiscard]] constexpr platform::Word16 toLower(platform::Word16 u) {
  return locator::detail::Word16Family<locator::detail::ShortStore>::lower(u);
}

// The 23 reserved device names as 16-bit strings, built once on first use: CON, PRN, AUX, NUL,
// CLOCK$, COM1 to COM9, LPT1 to LPT9.
[[nodiscard]] const std::vector<platform::ShortByteString>& badElements();

}  // namespace system_ospath_windows_internal
