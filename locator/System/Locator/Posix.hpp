// System.Locator.Posix
//
// The POSIX path rules over character strings (`Locator`, one character per unit): separators
// and search paths, drives (a leading run of '/'), combining and splitting, file names,
// extensions, normalising, relative paths and validity. Every operation is pure and total, and
// gives the same units as System.OsPath.Posix.Internal does over bytes. In search paths an empty
// entry stands for "." (the current directory).
//
//   system_locator_posix::splitFileName(U"/srv/notes.txt");          // ('/srv/', 'notes.txt')
//   system_locator_posix::combine(U"/usr", U"bin");                  // U"/usr/bin"
//   system_locator_posix::normalise(U"//a/./b/");                    // U"/a/b/"
//   system_locator_posix::makeRelative(U"/home", U"/home/bob/x");    // U"bob/x"
//   system_locator_posix::splitSearchPath(U"/bin::/usr/bin");        // ('/bin', '.', '/usr/bin')
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

#include "System/Locator/detail/families.hpp"
#include "System/Locator/detail/rules.hpp"

namespace system_locator_posix {

// The platform's character string as a path.
using Locator = platform::String;

namespace detail {
using R = locator::detail::Rules<locator::detail::CharFamily<false>>;
}  // namespace detail

inline constexpr platform::Char pathSeparator = U'/';
inline constexpr std::array<platform::Char, 1> pathSeparators{U'/'};
inline constexpr platform::Char searchPathSeparator = U':';
inline constexpr platform::Char extSeparator = U'.';
// The unit that makeValid puts in place of a NUL.
inline constexpr platform::Char _underscore = U'_';

// Separators and search paths.
// Whether c is a path separator ('/'; under Windows rules also '\\').
[[nodiscard]] constexpr bool isPathSeparator(platform::Char c) { return detail::R::isPathSeparator(c); }

// Whether c is searchPathSeparator.
[[nodiscard]] constexpr bool isSearchPathSeparator(platform::Char c) { return detail::R::isSearchPathSeparator(c); }

// Whether c is '.'.
[[nodiscard]] constexpr bool isExtSeparator(platform::Char c) { return detail::R::isExtSeparator(c); }

// The entries of a search-path string, in order (see the module comment for empty entries).
[[nodiscard]] constexpr std::vector<Locator> splitSearchPath(const Locator& s) { return detail::R::splitSearchPath(s); }

// Drives, absolute paths and trailing separators.
// (drive, rest); drive followed by rest is x.
[[nodiscard]] constexpr std::pair<Locator, Locator> splitDrive(const Locator& x) { return detail::R::splitDrive(x); }

// a and b joined, a separator put between them unless a is empty, b is empty or a ends in one.
[[nodiscard]] constexpr Locator joinDrive(const Locator& a, const Locator& b) { return detail::R::joinDrive(a, b); }
[[nodiscard]] constexpr Locator takeDrive(const Locator& x) { return detail::R::takeDrive(x); }
[[nodiscard]] constexpr bool hasDrive(const Locator& x) { return detail::R::hasDrive(x); }
[[nodiscard]] constexpr Locator dropDrive(const Locator& x) { return detail::R::dropDrive(x); }

// Whether x is a drive and nothing else (false for the empty path).
[[nodiscard]] constexpr bool isDrive(const Locator& x) { return detail::R::isDrive(x); }

// Whether x has no drive, or only a letter drive without a separator.
[[nodiscard]] constexpr bool isRelative(const Locator& x) { return detail::R::isRelative(x); }
[[nodiscard]] constexpr bool isAbsolute(const Locator& x) { return detail::R::isAbsolute(x); }

// Whether x starts with a letter and a colon that no '/' follows.
[[nodiscard]] constexpr bool isRelativeDrive(const Locator& x) { return detail::R::isRelativeDrive(x); }
[[nodiscard]] constexpr bool hasTrailingPathSeparator(const Locator& x) { return detail::R::hasTrailingPathSeparator(x); }
[[nodiscard]] constexpr Locator addTrailingPathSeparator(const Locator& x) { return detail::R::addTrailingPathSeparator(x); }

// x without its trailing separators; a drive alone keeps them.
[[nodiscard]] constexpr Locator dropTrailingPathSeparator(const Locator& x) { return detail::R::dropTrailingPathSeparator(x); }

// Combining and splitting (`</>`).
// b when it is rooted or has a drive, else joinDrive(a, b).
[[nodiscard]] constexpr Locator combine(const Locator& a, const Locator& b) { return detail::R::combine(a, b); }

// The drive, then each name with the separators that follow it; they concatenate to x.
[[nodiscard]] constexpr std::vector<Locator> splitPath(const Locator& x) { return detail::R::splitPath(x); }

// splitPath's components without their trailing separators (a drive keeps its own).
[[nodiscard]] constexpr std::vector<Locator> splitDirectories(const Locator& x) { return detail::R::splitDirectories(x); }

// File names and directories.
// (directory part, file name); "./" stands for an empty directory part.
[[nodiscard]] constexpr std::pair<Locator, Locator> splitFileName(const Locator& x) { return detail::R::splitFileName(x); }
[[nodiscard]] constexpr Locator takeFileName(const Locator& x) { return detail::R::takeFileName(x); }
[[nodiscard]] constexpr Locator replaceFileName(const Locator& x, const Locator& name) { return detail::R::replaceFileName(x, name); }
[[nodiscard]] constexpr Locator dropFileName(const Locator& x) { return detail::R::dropFileName(x); }

// The directory part without trailing separators; "." when there is none.
[[nodiscard]] constexpr Locator takeDirectory(const Locator& x) { return detail::R::takeDirectory(x); }

// dir joined with the file name of x.
[[nodiscard]] constexpr Locator replaceDirectory(const Locator& x, const Locator& dir) { return detail::R::replaceDirectory(x, dir); }

// Extensions and base names; extension arguments are taken with or without their dot.
// (x without its last extension, the last extension from its '.').
[[nodiscard]] constexpr std::pair<Locator, Locator> splitExtension(const Locator& x) { return detail::R::splitExtension(x); }
[[nodiscard]] constexpr Locator takeExtension(const Locator& x) { return detail::R::takeExtension(x); }

// `-<.>`: the last extension replaced (an empty ext removes it).
[[nodiscard]] constexpr Locator replaceExtension(const Locator& x, const Locator& ext) { return detail::R::replaceExtension(x, ext); }
[[nodiscard]] constexpr Locator dropExtension(const Locator& x) { return detail::R::dropExtension(x); }

// `<.>`: ext added after a '.' (x itself when ext is empty).
[[nodiscard]] constexpr Locator addExtension(const Locator& x, const Locator& ext) { return detail::R::addExtension(x, ext); }

// Whether the file name contains a '.'.
[[nodiscard]] constexpr bool hasExtension(const Locator& x) { return detail::R::hasExtension(x); }

// (x without its extensions, every extension from the file name's first '.').
[[nodiscard]] constexpr std::pair<Locator, Locator> splitExtensions(const Locator& x) { return detail::R::splitExtensions(x); }
[[nodiscard]] constexpr Locator dropExtensions(const Locator& x) { return detail::R::dropExtensions(x); }
[[nodiscard]] constexpr Locator takeExtensions(const Locator& x) { return detail::R::takeExtensions(x); }
[[nodiscard]] constexpr Locator replaceExtensions(const Locator& x, const Locator& ext) { return detail::R::replaceExtensions(x, ext); }

// Whether ext ("." when empty) ends takeExtensions(x).
[[nodiscard]] constexpr bool isExtensionOf(const Locator& ext, const Locator& x) { return detail::R::isExtensionOf(ext, x); }

// x without the suffix ext (a plain suffix test); x itself for an empty ext; nothing when x does not end in it.
[[nodiscard]] constexpr std::optional<Locator> stripExtension(const Locator& ext, const Locator& x) { return detail::R::stripExtension(ext, x); }

// The file name without its last extension.
[[nodiscard]] constexpr Locator takeBaseName(const Locator& x) { return detail::R::takeBaseName(x); }

// The file name's base replaced, its last extension kept.
[[nodiscard]] constexpr Locator replaceBaseName(const Locator& x, const Locator& base) { return detail::R::replaceBaseName(x, base); }

// Normalising, comparing and relative paths.
// One separator per run, no "." components, ".." kept; never empty.
[[nodiscard]] constexpr Locator normalise(const Locator& x) { return detail::R::normalise(x); }

// Whether a and b are equal once normalised and stripped of trailing separators.
[[nodiscard]] constexpr bool equalLocator(const Locator& a, const Locator& b) { return detail::R::equalLocator(a, b); }

// path relative to root when it lies under root ("." when they are equal), else path.
[[nodiscard]] constexpr Locator makeRelative(const Locator& root, const Locator& path) { return detail::R::makeRelative(root, path); }

// The anchor of x as makeRelative compares it (case-folded, separators made pathSeparator).
[[nodiscard]] constexpr Locator makeRelative_takeAbs(const Locator& x) { return detail::R::makeRelative_takeAbs(x); }

// x without its anchor.
[[nodiscard]] constexpr Locator makeRelative_dropAbs(const Locator& x) { return detail::R::makeRelative_dropAbs(x); }

// Validity.
// Whether x can name a file under these rules.
[[nodiscard]] constexpr bool isValid(const Locator& x) { return detail::R::isValid(x); }

// x repaired so that isValid holds (the empty path becomes "_").
[[nodiscard]] constexpr Locator makeValid(const Locator& x) { return detail::R::makeValid(x); }

// The right fold of combine over parts, in one pass (the empty list gives the empty path).
[[nodiscard]] constexpr Locator joinPath(const std::vector<Locator>& parts) {
  return detail::R::joinPath(parts);
}
template <class Range>
[[nodiscard]] constexpr Locator joinPath(const Range& parts) {
  return detail::R::joinPath(parts);
}

// splitSearchPath of the environment variable "PATH", read and decoded with the locale
// encoding. Fails when PATH is not set: the does-not-exist IOException naming "PATH".
[[nodiscard]] std::vector<Locator> getSearchPath();

}  // namespace system_locator_posix
