// Codec.Compression.GZip
//
// Whole-stream compression and decompression of lazy byte strings in the gzip format (RFC 1952). The operations are
// produced on demand: input is read only as far as the consumed output needs. Decompression
// accepts this format only; corrupt, truncated or wrongly wrapped data raises
// `codec_compression_zlib_internal::DecompressError` where the consumer reaches the fault.
//
//   using namespace codec_compression_gzip;
//   auto z = compress(platform::LazyByteString::fromString("hello"));
//   decompress(z).toStrict().toString();                      // "hello"
//   auto fast = compressWith(params);                         // the operation, parameters fixed
//
// Thread-safety: the operations are pure; each call owns its native stream.
#pragma once

#include <platform/bytes/bytestring.hpp>

#include "Codec/Compression/Zlib/Internal.hpp"

namespace codec_compression_gzip {

using codec_compression_zlib_internal::CompressParams;
using codec_compression_zlib_internal::DecompressParams;
using platform::LazyByteString;

[[nodiscard]] inline LazyByteString compressWith(const CompressParams& params,
                                                 const LazyByteString& input) {
  return codec_compression_zlib_internal::compress(codec_compression_zlib_stream::Format::GZip,
                                                   params, input);
}
[[nodiscard]] inline LazyByteString compress(const LazyByteString& input) {
  return compressWith(codec_compression_zlib_internal::defaultCompressParams, input);
}
[[nodiscard]] inline LazyByteString decompressWith(const DecompressParams& params,
                                                   const LazyByteString& input) {
  return codec_compression_zlib_internal::decompress(codec_compression_zlib_stream::Format::GZip,
                                                     params, input);
}
[[nodiscard]] inline LazyByteString decompress(const LazyByteString& input) {
  return decompressWith(codec_compression_zlib_internal::defaultDecompressParams, input);
}

// The operations with their parameters fixed, to apply to many inputs.
[[nodiscard]] inline auto compressWith(const CompressParams& params) {
  return [params](const LazyByteString& input) { return compressWith(params, input); };
}
[[nodiscard]] inline auto decompressWith(const DecompressParams& params) {
  return [params](const LazyByteString& input) { return decompressWith(params, input); };
}

}  // namespace codec_compression_gzip
