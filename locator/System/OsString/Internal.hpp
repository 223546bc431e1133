// System.OsString.Internal
//
// The conversions of `OsString` and its units; no code of its own (the definitions are in
// System.OsString.Internal.Hidden, whose header documents them).
//
//   namespace osstring_internal = foundry::system_osstring_internal;
//   osstring_internal::encodeFS(U"a\xDCFF");          // the bytes 61 FF
#pragma once

#include "System/OsString/Internal/Hidden.hpp"

namespace foundry::system_osstring_internal {
using system_osstring_internal_types_hidden::OsString;
using system_osstring_internal_types_hidden::OsChar;
using system_osstring_internal_hidden::encodeUtf;
using system_osstring_internal_hidden::encodeWith;
using system_osstring_internal_hidden::encodeFS;
using system_osstring_internal_hidden::decodeUtf;
using system_osstring_internal_hidden::decodeWith;
using system_osstring_internal_hidden::decodeFS;
using system_osstring_internal_hidden::fromBytes;
using system_osstring_internal_hidden::pack;
using system_osstring_internal_hidden::unpack;
using system_osstring_internal_hidden::toChar;
using system_osstring_internal_hidden::unsafeFromChar;
using system_osstring_internal_hidden::osstr;
using system_osstring_internal_hidden::operator""_osstr;
}  // namespace foundry::system_osstring_internal
