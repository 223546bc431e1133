// System.OsPath.Posix.Internal
//
// The POSIX path rules over the bytes of a PosixString (the platform's short byte string, one
// unit per byte, compared as unsigned values, never decoded). The same operations with the same
// results as System.Locator.Posix, unit for unit; every piece cut out of a path is a fresh copy of
// exactly its length, and an operation may return an argument itself. Directory operations call
// this module directly.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::system_ospath_posix_internal;
//   auto bytes = [](std::string_view s) { return platform::ShortByteString(s.data(), s.size()); };
//   splitDrive(bytes("//a"));            // ('//', 'a')
//   normalise(bytes("/a/./b//"));        // "/a/b/"
//   isRelativeDrive(bytes("c:x"));       // true
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "System/Locator/detail/families.hpp"
#include "System/Locator/detail/rules.hpp"
#include "System/Locator/detail/short_store.hpp"

namespace foundry::system_ospath_posix_internal {

namespace detail {
using Bytes = platform::ShortByteString;
using R = locator::detail::Rules<locator::detail::ByteFamily<locator::detail::ShortStore>>;
}  // namespace detail

inline constexpr platform::Word8 pathSeparator = 0x2F;
inline constexpr std::array<platform::Word8, 1> pathSeparators{0x2F};
inline constexpr platform::Word8 searchPathSeparator = 0x3A;
inline constexpr platform::Word8 extSeparator = 0x2E;
// The unit that makeValid puts in place of a NUL.
inline constexpr platform::Word8 _underscore = 0x5F;

#define LOCATOR_ROWS_STRING platform::ShortByteString
#define LOCATOR_ROWS_UNIT platform::Word8
#define LOCATOR_ROWS_SPEC inline
#include "System/Locator/detail/rule_rows.hpp"

// Whether x starts with a letter and a colon that no '/' follows.
[[nodiscard]] inline bool isRelativeDrive(const platform::ShortByteString& x) {
  return detail::R::isRelativeDrive(x);
}

}  // namespace foundry::system_ospath_posix_internal
