// Compresses arbitrary bytes with chosen valid parameters and chunking, then decompresses them
// with matching parameters: the input must come back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Codec/Compression/Zlib/Internal.hpp"

namespace foundry {
namespace {

using namespace codec_compression_zlib_internal;

using platform::ByteString;

using platform::Int;

using platform::LazyByteString;

// Cuts data into chunks of size bytes, the last one shorter: 12 bytes by 5 give 5, 5 and 2. Empty
// data gives no chunk at all. The size must be at least 1, or the loop would not advance.
LazyByteString cut(const std::string& data, std::size_t size) {
  std::vector<ByteString> out;
  for (std::size_t at = 0; at < data.size(); at += size)
    out.push_back(ByteString::copy(data.data() + at, std::min(size, data.size() - at)));
  return LazyByteString::fromChunks(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  auto format = static_cast<Format>(in.ConsumeIntegralInRange<int>(0, 2));
  CompressParams c = defaultCompressParams;
  c.compressLevel = CompressionLevel(in.ConsumeIntegralInRange<Int>(0, 9));
  // The decompressor keeps its default window of 15 bits, which is large enough for data made with
  // any window from 9 to 15.
  c.compressWindowBits = WindowBits(in.ConsumeIntegralInRange<Int>(9, 15));
  c.compressMemoryLevel = MemoryLevel(in.ConsumeIntegralInRange<Int>(1, 9));
  c.compressStrategy = static_cast<CompressionStrategy>(in.ConsumeIntegralInRange<int>(0, 4));
  // Starts at 1 because a negative size makes compression fail with an exception.
  c.compressBufferSize = in.ConsumeIntegralInRange<Int>(1, 70000);
  DecompressParams d = defaultDecompressParams;
  d.decompressBufferSize = in.ConsumeIntegralInRange<Int>(1, 70000);
  // A raw stream never asks for its dictionary, so only the zlib and gzip formats get one
  // (gzip ignores it).
  if (format != Format::Raw && in.ConsumeBool()) {
    auto dict = ByteString::fromString(in.ConsumeRandomLengthString(256));
    // Both sides need the same dictionary, or the zlib format could not be read back.
    c.compressDictionary = dict;
    d.decompressDictionary = dict;
  }
  // The two chunk sizes are drawn apart, so input and packed data break at unrelated places.
  std::size_t inChunk = in.ConsumeIntegralInRange<std::size_t>(1, 5000);
  std::size_t outChunk = in.ConsumeIntegralInRange<std::size_t>(1, 5000);
  // Takes all that is left, so it has to follow every parameter draw.
  std::string bytes = in.ConsumeRemainingBytesAsString();

  std::string packed = compress(format, c, cut(bytes, inChunk)).toStrict().toString();
  // Printed before decompressing, so the parameters are known even if that step crashes.
  if (std::getenv("SQUEEZER_FUZZ_DEBUG"))
    std::fprintf(stderr, "%s\n%s\nin=%zu out=%zu len=%zu packed=%zu\n",
                 platform::utf8(platform::show(c)).c_str(),
                 platform::utf8(platform::show(d)).c_str(), inChunk, outChunk, bytes.size(),
                 packed.size());
  std::string back = decompress(format, d, cut(packed, outChunk)).toStrict().toString();
  if (back != bytes) std::abort();
  return 0;
}
}  // namespace foundry
