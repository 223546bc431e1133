// System.OsString.Posix
//
// The conversions of `PosixString` and its units; no code of its own (the definitions are in
// System.OsString.Posix.Hidden, whose header documents them).
//
//   namespace posix = foundry::system_osstring_posix;
//   using posix::operator""_pstr;
//   posix::unpack(U"/a"_pstr);                         // {47, 97}
#pragma once

#include "System/OsString/Posix/Hidden.hpp"

namespace foundry::system_osstring_posix {
using system_osstring_internal_types_hidden::PosixString;
using system_osstring_internal_types_hidden::PosixChar;
using system_osstring_internal_types_hidden::PS;
using system_osstring_internal_types_hidden::PW;
using system_osstring_internal_types_hidden::unPS;
using system_osstring_internal_types_hidden::unPW;
using system_osstring_posix_hidden::encodeUtf;
using system_osstring_posix_hidden::encodeWith;
using system_osstring_posix_hidden::encodeFS;
using system_osstring_posix_hidden::decodeUtf;
using system_osstring_posix_hidden::decodeWith;
using system_osstring_posix_hidden::decodeFS;
using system_osstring_posix_hidden::fromBytes;
using system_osstring_posix_hidden::pack;
using system_osstring_posix_hidden::unpack;
using system_osstring_posix_hidden::toChar;
using system_osstring_posix_hidden::unsafeFromChar;
using system_osstring_posix_hidden::pstr;
using system_osstring_posix_hidden::operator""_pstr;
}  // namespace foundry::system_osstring_posix
