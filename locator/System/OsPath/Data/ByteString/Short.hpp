// System.OsPath.Data.ByteString.Short
//
// Short byte strings: the byte-level `uncons2`; no code of its own (the definition is in
// System.OsPath.Data.ByteString.Short.Hidden).
//
//   namespace platform = foundry::platform;
//   namespace bytestring_short = foundry::system_ospath_data_bytestring_short;
//   bytestring_short::uncons2(platform::ShortByteString::pack({7, 8}));
//                                                // (7, 8, empty)
#pragma once

#include "System/OsPath/Data/ByteString/Short/Hidden.hpp"

namespace foundry::system_ospath_data_bytestring_short {
using system_ospath_data_bytestring_short_hidden::uncons2;
}  // namespace foundry::system_ospath_data_bytestring_short
