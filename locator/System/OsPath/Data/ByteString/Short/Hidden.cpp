/*
 * Splits a short byte string into its first two bytes and the rest, counting single bytes, so an
 * odd length is no error.
 */
#include "System/OsPath/Data/ByteString/Short/Hidden.hpp"

namespace foundry::system_ospath_data_bytestring_short_hidden {

std::optional<std::tuple<platform::Word8, platform::Word8, platform::ShortByteString>> uncons2(
    const platform::ShortByteString& s) {
  if (s.size() < 2) return std::nullopt;
  return std::tuple(s[0], s[1], platform::ShortByteString(s.data() + 2, s.size() - 2));
}

}  // namespace foundry::system_ospath_data_bytestring_short_hidden
