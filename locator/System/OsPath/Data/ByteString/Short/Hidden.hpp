// System.OsPath.Data.ByteString.Short.Hidden
//
// The byte-level `uncons2` of short byte strings. Offered by System.OsPath.Data.ByteString.Short.
//
//   #include "System/OsPath/Data/ByteString/Short.hpp"
//   namespace s = foundry::system_ospath_data_bytestring_short;
//   namespace platform = foundry::platform;
//   s::uncons2(platform::ShortByteString::pack({1, 2, 3, 4}));   // (1, 2, bytes 3 4)
//   s::uncons2(platform::ShortByteString::pack({1}));            // nullopt
#pragma once

#include <optional>
#include <tuple>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>

namespace foundry::system_ospath_data_bytestring_short_hidden {

// Nothing for fewer than 2 bytes, else (first byte, second byte, the bytes after them).
[[nodiscard]] std::optional<std::tuple<platform::Word8, platform::Word8, platform::ShortByteString>>
uncons2(const platform::ShortByteString& s);

}  // namespace foundry::system_ospath_data_bytestring_short_hidden
