// Gzips a text, prints the sizes, decompresses it and compares, decompresses two concatenated
// members, and shows the error of a truncated stream.
#include <cstdio>
#include <string>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/show.hpp>

#include "Codec/Compression/GZip.hpp"

// Runs a gzip round trip over one generated text, then reuses its packed bytes for the truncation
// case. Results are forced with toStrict before they are measured, compared or joined.
int main() {
  using namespace foundry;
  using platform::LazyByteString;
  namespace gzip = codec_compression_gzip;

  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + ": the quick brown fox\n";

  LazyByteString packed = gzip::compress(LazyByteString::fromString(text));
  std::string bytes = packed.toStrict().toString();
  std::printf("text %zu bytes, gzipped %zu bytes\n", text.size(), bytes.size());

  std::string back = gzip::decompress(packed).toStrict().toString();
  std::printf("decompressed %zu bytes, %s\n", back.size(), back == text ? "equal" : "DIFFERENT");

  // Each compress call yields a complete gzip member, and the format allows members back to back,
  // so the joined bytes read as "first member, second member".
  std::string two =
      gzip::compress(LazyByteString::fromString("first member, ")).toStrict().toString() +
      gzip::compress(LazyByteString::fromString("second member")).toStrict().toString();
  std::printf("two members: \"%s\"\n",
              gzip::decompress(LazyByteString::fromString(two)).toStrict().toString().c_str());

  // Half the bytes keep the header but lose the trailer; toStrict inside the try also catches
  // errors raised while lazy output is produced.
  LazyByteString cut = LazyByteString::fromString(bytes.substr(0, bytes.size() / 2));
  try {
    (void)gzip::decompress(cut).toStrict();
  } catch (const codec_compression_zlib_internal::DecompressError& e) {
    std::printf("truncated stream: %s\n", e.what());
  }
  return 0;
}
