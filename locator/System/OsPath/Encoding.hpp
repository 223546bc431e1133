// System.OsPath.Encoding
//
// The encoding failure, the 16-bit codecs and the file-system and UTF-16 conversions; no code of
// its own (the definitions are in System.OsPath.Encoding.Internal.Hidden).
//
//   namespace platform = foundry::platform;
//   namespace ospath_encoding = foundry::system_ospath_encoding;
//   ospath_encoding::decodeWithBaseWindows(platform::ShortByteString::pack({0x41, 0}));          // U"A"
#pragma once

#include "System/OsPath/Encoding/Internal/Hidden.hpp"

namespace foundry::system_ospath_encoding {
using system_ospath_encoding_internal_hidden::decodeWithBasePosix;
using system_ospath_encoding_internal_hidden::decodeWithBaseWindows;
using system_ospath_encoding_internal_hidden::encodeWithBasePosix;
using system_ospath_encoding_internal_hidden::encodeWithBaseWindows;
using system_ospath_encoding_internal_hidden::EncodingError;
using system_ospath_encoding_internal_hidden::EncodingException;
using system_ospath_encoding_internal_hidden::fromException;
using system_ospath_encoding_internal_hidden::mkUcs2le;
using system_ospath_encoding_internal_hidden::mkUTF16le_b;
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
}  // namespace foundry::system_ospath_encoding
