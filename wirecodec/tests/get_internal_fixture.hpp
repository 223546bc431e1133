// The readers the tests of the decoder engine build on.
#pragma once

#include "Data/Binary/Get/Internal.hpp"

namespace engine {

using platform::ByteString;
using platform::Int;
using platform::Word8;

// Reads n bytes and gives them as one chunk (the first n of what readN hands over).
inline data_binary_get_internal::Get<ByteString> takeN(Int n) {
  return data_binary_get_internal::readN(n, [n](const ByteString& b) { return b.take(n); });
}

inline data_binary_get_internal::Get<Word8> byte() {
  return data_binary_get_internal::readN(1, [](const ByteString& b) { return b[0]; });
}

}  // namespace engine
