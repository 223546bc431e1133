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
//   namespace platform = foundry::platform;
//   using namespace foundry::system_ospath_windows_internal;
//   auto units = [](std::u16string_view s) {   // the units' bytes, low byte first on x86-64
//     return platform::ShortByteString(s.data(), 2 * s.size()); };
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

namespace foundry::system_ospath_windows_internal {

namespace detail {
using R = locator::detail::Rules<locator::detail::Word16Family<locator::detail::ShortStore>>;
}  // namespace detail

inline constexpr platform::Word16 pathSeparator = 0x5C;
inline constexpr std::array<platform::Word16, 2> pathSeparators{0x5C, 0x2F};
inline constexpr platform::Word16 searchPathSeparator = 0x3B;
inline constexpr platform::Word16 extSeparator = 0x2E;

#define LOCATOR_ROWS_STRING platform::ShortByteString
#define LOCATOR_ROWS_UNIT platform::Word16
#define LOCATOR_ROWS_SPEC inline
#include "System/Locator/detail/rule_rows.hpp"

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

// The drive-aware core split (directory part, file name), the directory part left empty.
[[nodiscard]] inline std::pair<platform::ShortByteString, platform::ShortByteString> splitFileName_(
    const platform::ShortByteString& x) {
  return detail::R::splitFileName_(x);
}

// The case folding of comparisons: the unit's value through the Unicode simple lower-case
// mapping, low 16 bits kept; a unit without a mapping (a surrogate among them) is itself.
[[nodiscard]] constexpr platform::Word16 toLower(platform::Word16 u) {
  return locator::detail::Word16Family<locator::detail::ShortStore>::lower(u);
}

// The 23 reserved device names as 16-bit strings, built once on first use: CON, PRN, AUX, NUL,
// CLOCK$, COM1 to COM9, LPT1 to LPT9.
[[nodiscard]] const std::vector<platform::ShortByteString>& badElements();

}  // namespace foundry::system_ospath_windows_internal
