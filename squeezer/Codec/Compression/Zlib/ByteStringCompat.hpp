// Codec.Compression.Zlib.ByteStringCompat
//
// The two conversions between strict byte strings and the (buffer, offset, length) triples of
// the stream layer. Neither copies: a byte string made from a buffer shares its memory and keeps
// it allocated, and a byte string's buffer handle is its own storage.
//
//   namespace platform = foundry::platform;
//   namespace bytestringcompat = foundry::codec_compression_zlib_bytestringcompat;
//   using platform::Int, platform::Word8;
//   auto buf = std::shared_ptr<const Word8>(platform::ByteString::allocate(8));
//   auto b = bytestringcompat::mkBS(buf, 2, 4);                          // bytes 2..5 of buf
//   bytestringcompat::withBS(b, [](auto p, Int n) { return n; });        // 4
#pragma once

#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>

#include "Codec/Compression/Zlib/Stream.hpp"

namespace foundry::codec_compression_zlib_bytestringcompat {

using codec_compression_zlib_stream::Buffer;

// The length bytes from the offset on in the buffer, sharing its memory.
[[nodiscard]] inline platform::ByteString mkBS(const Buffer& buffer, platform::Int offset,
                                               platform::Int length) {
  if (length == 0) return {};
  return platform::ByteString(buffer, buffer.get() + offset, static_cast<std::size_t>(length));
}

// k applied to a buffer handle whose address is the byte string's first byte, and its length.
template <class K>
decltype(auto) withBS(const platform::ByteString& bytes, K&& k) {
  Buffer handle(bytes.owner(), bytes.data());
  return std::forward<K>(k)(std::move(handle), bytes.length());
}

}  // namespace foundry::codec_compression_zlib_bytestringcompat
