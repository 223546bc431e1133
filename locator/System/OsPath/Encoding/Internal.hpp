// System.OsPath.Encoding.Internal
//
// The encoding failure, the UTF-16 unit conversions, the 16-bit codecs and the marshalling of
// path strings; no code of its own (the definitions are in System.OsPath.Encoding.Internal.Hidden,
// whose header documents them).
//
//   namespace encoding_internal = foundry::system_ospath_encoding_internal;
//   encoding_internal::charsToCWchars(U"\U00010000");                 // {0xD800, 0xDC00}
#pragma once

#include "System/OsPath/Encoding/Internal/Hidden.hpp"

namespace foundry::system_ospath_encoding_internal {
using system_ospath_encoding_internal_hidden::charsToCWchars;
using system_ospath_encoding_internal_hidden::CStringLen;
using system_ospath_encoding_internal_hidden::cWcharsToChars;
using system_ospath_encoding_internal_hidden::cWcharsToChars_UCS2;
using system_ospath_encoding_internal_hidden::decodeWithBasePosix;
using system_ospath_encoding_internal_hidden::decodeWithBaseWindows;
using system_ospath_encoding_internal_hidden::decodeWithTE;
using system_ospath_encoding_internal_hidden::encodeWithBasePosix;
using system_ospath_encoding_internal_hidden::encodeWithBaseWindows;
using system_ospath_encoding_internal_hidden::encodeWithTE;
using system_ospath_encoding_internal_hidden::EncodingError;
using system_ospath_encoding_internal_hidden::EncodingException;
using system_ospath_encoding_internal_hidden::fromException;
using system_ospath_encoding_internal_hidden::mkUcs2le;
using system_ospath_encoding_internal_hidden::mkUTF16le_b;
using system_ospath_encoding_internal_hidden::peekLocatorPosix;
using system_ospath_encoding_internal_hidden::peekLocatorWin;
using system_ospath_encoding_internal_hidden::showEncodingException;
using system_ospath_encoding_internal_hidden::toException;
using system_ospath_encoding_internal_hidden::ucs2le;
using system_ospath_encoding_internal_hidden::ucs2le_decode;
using system_ospath_encoding_internal_hidden::ucs2le_DF;
using system_ospath_encoding_internal_hidden::ucs2le_EF;
using system_ospath_encoding_internal_hidden::ucs2le_encode;
using system_ospath_encoding_internal_hidden::utf16le_b;
using system_ospath_encoding_internal_hidden::utf16le_b_decode;
using system_ospath_encoding_internal_hidden::utf16le_b_DF;
using system_ospath_encoding_internal_hidden::utf16le_b_EF;
using system_ospath_encoding_internal_hidden::utf16le_b_encode;
using system_ospath_encoding_internal_hidden::withLocatorPosix;
using system_ospath_encoding_internal_hidden::withLocatorWin;
using system_ospath_encoding_internal_hidden::wNUL;
}  // namespace foundry::system_ospath_encoding_internal
