// System.OsString.Internal.Types
//
// The native string types and their units; no code of its own (the definitions are in
// System.OsString.Internal.Types.Hidden, whose header documents them).
//
//   namespace t = foundry::system_osstring_internal_types;
//   namespace platform = foundry::platform;
//   using platform::ShortByteString;
//   t::WS(ShortByteString::pack({0x00, 0x01})) < t::WS(ShortByteString::pack({0xFF, 0x00}));
//                                                       // true: byte-wise order
#pragma once

#include "System/OsString/Internal/Types/Hidden.hpp"

namespace foundry::system_osstring_internal_types {
using system_osstring_internal_types_hidden::getOsChar;
using system_osstring_internal_types_hidden::getOsString;
using system_osstring_internal_types_hidden::getPosixChar;
using system_osstring_internal_types_hidden::getPosixString;
using system_osstring_internal_types_hidden::getWindowsChar;
using system_osstring_internal_types_hidden::getWindowsString;
using system_osstring_internal_types_hidden::OsChar;
using system_osstring_internal_types_hidden::OsString;
using system_osstring_internal_types_hidden::PosixChar;
using system_osstring_internal_types_hidden::PosixString;
using system_osstring_internal_types_hidden::PS;
using system_osstring_internal_types_hidden::PW;
using system_osstring_internal_types_hidden::unPS;
using system_osstring_internal_types_hidden::unPW;
using system_osstring_internal_types_hidden::unWS;
using system_osstring_internal_types_hidden::unWW;
using system_osstring_internal_types_hidden::windowsUnitsToChars;
using system_osstring_internal_types_hidden::WindowsChar;
using system_osstring_internal_types_hidden::WindowsString;
using system_osstring_internal_types_hidden::WS;
using system_osstring_internal_types_hidden::WW;
}  // namespace foundry::system_osstring_internal_types
