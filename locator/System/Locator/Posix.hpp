// System.Locator.Posix
//
// The POSIX path rules over character strings (`Locator`, one character per unit): separators
// and search paths, drives (a leading run of '/'), combining and splitting, file names,
// extensions, normalising, relative paths and validity. Every operation is pure and total, and
// gives the same units as System.OsPath.Posix.Internal does over bytes. In search paths an empty
// entry stands for "." (the current directory).
//
//   namespace locator_posix = foundry::system_locator_posix;
//   locator_posix::splitFileName(U"/srv/notes.txt");                 // ('/srv/', 'notes.txt')
//   locator_posix::combine(U"/usr", U"bin");                         // U"/usr/bin"
//   locator_posix::normalise(U"//a/./b/");                           // U"/a/b/"
//   locator_posix::makeRelative(U"/home", U"/home/bob/x");           // U"bob/x"
//   locator_posix::splitSearchPath(U"/bin::/usr/bin");               // ('/bin', '.', '/usr/bin')
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

#include "System/Locator/detail/families.hpp"
#include "System/Locator/detail/rules.hpp"

namespace foundry::system_locator_posix {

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

#define LOCATOR_ROWS_STRING Locator
#define LOCATOR_ROWS_UNIT platform::Char
#define LOCATOR_ROWS_SPEC constexpr
#include "System/Locator/detail/rule_rows.hpp"

// Whether x starts with a letter and a colon that no '/' follows.
[[nodiscard]] constexpr bool isRelativeDrive(const Locator& x) {
  return detail::R::isRelativeDrive(x);
}

// splitSearchPath of the environment variable "PATH", read and decoded with the locale
// encoding. Fails when PATH is not set: the does-not-exist IOException naming "PATH".
[[nodiscard]] std::vector<Locator> getSearchPath();

}  // namespace foundry::system_locator_posix
