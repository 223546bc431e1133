// System.OsString.Windows
//
// The conversions of `WindowsString` and its units; no code of its own (the definitions are in
// System.OsString.Windows.Hidden, whose header documents them).
//
//   namespace windows = foundry::system_osstring_windows;
//   using windows::operator""_pstr;
//   windows::decodeUtf(U"C:\\x"_pstr);                   // U"C:\\x"
#pragma once

#include "System/OsString/Windows/Hidden.hpp"

namespace foundry::system_osstring_windows {
using system_osstring_internal_types_hidden::WindowsString;
using system_osstring_internal_types_hidden::WindowsChar;
using system_osstring_internal_types_hidden::WS;
using system_osstring_internal_types_hidden::WW;
using system_osstring_internal_types_hidden::unWS;
using system_osstring_internal_types_hidden::unWW;
using system_osstring_windows_hidden::encodeUtf;
using system_osstring_windows_hidden::encodeWith;
using system_osstring_windows_hidden::encodeFS;
using system_osstring_windows_hidden::decodeUtf;
using system_osstring_windows_hidden::decodeWith;
using system_osstring_windows_hidden::decodeFS;
using system_osstring_windows_hidden::fromBytes;
using system_osstring_windows_hidden::pack;
using system_osstring_windows_hidden::unpack;
using system_osstring_windows_hidden::toChar;
using system_osstring_windows_hidden::unsafeFromChar;
using system_osstring_windows_hidden::pstr;
using system_osstring_windows_hidden::operator""_pstr;
}  // namespace foundry::system_osstring_windows
