// Codec.Compression.GZip
//
// Whole-stream compression and decompression of lazy byte strings in the gzip format (RFC 1952).
// The results are produced on demand: input is read only as far as the consumed output needs.
// Decompression accepts this format only; corrupt, truncated or wrongly wrapped data raises
// `codec_compression_zlib_internal::DecompressError` where the consumer reaches the fault.
//
//   namespace platform = foundry::platform;
//   namespace gz = foundry::codec_compression_gzip;
//   namespace zi = foundry::codec_compression_zlib_internal;
//   auto input = platform::LazyByteString::fromString("hello");
//   auto z = gz::compress(input);
//   gz::decompress(z).toStrict().toString();                   // "hello"
//   gz::compressWith(zi::defaultCompressParams, input);        // given parameters
//
// Thread-safety: the operations are pure; each call owns its native stream.
#pragma once

#include "Codec/Compression/Zlib/Internal.hpp"

namespace foundry::codec_compression_gzip {

using Operations =
    codec_compression_zlib_internal::FrontEnd<codec_compression_zlib_stream::Format::GZip>;
inline constexpr auto* compress = &Operations::compress;
inline constexpr auto* compressWith = &Operations::compressWith;
inline constexpr auto* decompress = &Operations::decompress;
inline constexpr auto* decompressWith = &Operations::decompressWith;

}  // namespace foundry::codec_compression_gzip
