// System.Locator.Windows
//
// The Windows path rules over character strings (`Locator`, one character per unit): '\\' and
// '/' are separators, drives are letter drives (c:), shares (\\server\) and the long forms
// (\\?\UNC\server\, \\?\c:\); comparisons fold case with the Unicode simple lower-case
// mapping of whole characters. Every operation is pure and total, and gives the same units as
// System.OsPath.Windows.Internal does over 16-bit units (case folding of characters beyond the
// Basic Multilingual Plane excepted). In search paths empty entries are dropped and one pair of
// enclosing quotation marks is removed.
//
//   namespace windows = foundry::system_locator_windows;
//   windows::splitDrive(U"c:\\dir\\f");                                // {U"c:\\", U"dir\\f"}
//   windows::normalise(U"d:/file/bob\\");                              // U"D:\\file\\bob\\"
//   windows::equalLocator(U"D:\\X", U"d:/x/");                         // true
//   windows::isValid(U"c:\\nul.txt");                                  // false: a reserved name
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

#include "System/Locator/detail/families.hpp"
#include "System/Locator/detail/rules.hpp"

namespace foundry::system_locator_windows {

// The platform's character string as a path.
using Locator = platform::String;

namespace detail {
using R = locator::detail::Rules<locator::detail::CharFamily<true>>;
}  // namespace detail

inline constexpr platform::Char pathSeparator = U'\\';
inline constexpr std::array<platform::Char, 2> pathSeparators{U'\\', U'/'};
inline constexpr platform::Char searchPathSeparator = U';';
inline constexpr platform::Char extSeparator = U'.';

#define LOCATOR_ROWS_STRING Locator
#define LOCATOR_ROWS_UNIT platform::Char
#define LOCATOR_ROWS_SPEC constexpr
#include "System/Locator/detail/rule_rows.hpp"

// The drive grammar behind splitDrive: a letter drive, the long forms (\\?\UNC\share, \\?\d:),
// a share, as (drive, rest) when the form matches at the start.
[[nodiscard]] constexpr std::optional<std::pair<Locator, Locator>> readDriveLetter(
    const Locator& x) {
  return detail::R::readDriveLetter(x);
}
[[nodiscard]] constexpr std::optional<std::pair<Locator, Locator>> readDriveUNC(const Locator& x) {
  return detail::R::readDriveUNC(x);
}
[[nodiscard]] constexpr std::optional<std::pair<Locator, Locator>> readDriveShare(
    const Locator& x) {
  return detail::R::readDriveShare(x);
}

// (the units up to the first separator and the separators after them, the rest).
[[nodiscard]] constexpr std::pair<Locator, Locator> readDriveShareName(const Locator& name) {
  return detail::R::readDriveShareName(name);
}

// (prefix followed by the separators that start s, the rest of s).
[[nodiscard]] constexpr std::pair<Locator, Locator> addSlash(const Locator& prefix,
                                                             const Locator& s) {
  return detail::R::addSlash(prefix, s);
}

// The drive-aware core split (directory part, file name), the directory part left empty.
[[nodiscard]] constexpr std::pair<Locator, Locator> splitFileName_(const Locator& x) {
  return detail::R::splitFileName_(x);
}

// The 23 reserved device names, in order: CON, PRN, AUX, NUL, CLOCK$, COM1 to COM9, LPT1 to LPT9.
[[nodiscard]] const std::vector<Locator>& badElements();

// splitSearchPath of the environment variable "PATH", read and decoded with the locale
// encoding. Fails when PATH is not set: the does-not-exist IOException naming "PATH".
[[nodiscard]] std::vector<Locator> getSearchPath();

}  // namespace foundry::system_locator_windows
