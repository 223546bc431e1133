// Streaming: an endless generated input compressed and decompressed in one lazy pipeline; the
// memory in use stays flat however much is consumed.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "Codec/Compression/GZip.hpp"
#include "squeeze_fixture.hpp"

namespace foundry::streaming_test {

namespace {

using namespace squeeze_test;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A field of /proc/self/status in KiB.
long statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  std::size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::stol(line.substr(n + 1));
  return -1;
}

struct Generator {
  std::shared_ptr<const std::string> pool;
  std::size_t chunk;
  std::size_t count;  // chunks whose checksum is kept
  std::shared_ptr<codec_compression_zlib_stream::DictionaryHash> adler;

  // Chunk i and everything after it: fresh storage each, cut from the pool at a varying place.
  LazyByteString from(std::size_t i) const {
    Generator g = *this;
    return LazyByteString::deferred([g, i] {
      std::size_t at = (i * 7919 * 64) % (g.pool->size() - g.chunk);
      ByteString c = ByteString::copy(g.pool->data() + at, g.chunk);
      if (i < g.count) *g.adler = codec_compression_zlib_stream::dictionaryHash(*g.adler, c);
      return LazyByteString::chunk(std::move(c), g.from(i + 1));
    });
  }
};

TEST(Streaming, EndlessInputInFlatMemory) {
  const std::size_t chunk = 64 * 1024;
  const std::size_t total = kSanitized ? std::size_t{64} << 20 : std::size_t{1} << 30;
  Generator g{std::make_shared<const std::string>(sampleText(4 << 20, 5)), chunk, total / chunk,
              std::make_shared<codec_compression_zlib_stream::DictionaryHash>(
                  codec_compression_zlib_stream::DictHash(1))};

  {
    std::ofstream("/proc/self/clear_refs") << "5";
  }  // restart the peak at the current size
  long before = statusKiB("VmRSS");

  CompressParams fast = defaultCompressParams;
  fast.compressLevel = codec_compression_zlib_stream::bestSpeed;
  LazyByteString rest =
      codec_compression_gzip::decompress(codec_compression_gzip::compressWith(fast, g.from(0)));
  std::size_t consumed = 0;
  auto adler = codec_compression_zlib_stream::DictHash(1);
  while (consumed < total) {
    auto u = rest.uncons();
    ASSERT_TRUE(u);
    std::size_t take = std::min(u->first.size(), total - consumed);
    adler =
        codec_compression_zlib_stream::dictionaryHash(adler, u->first.take(static_cast<Int>(take)));
    consumed += take;
    rest = std::move(u->second);
  }
  long peak = statusKiB("VmHWM");
  EXPECT_EQ(adler, *g.adler);
  if (!kSanitized) {
    long growthKiB = peak - before;
    RecordProperty("peak_growth_kib", static_cast<int>(growthKiB));
    std::printf("streaming: %zu MiB consumed, peak resident growth %ld KiB\n", consumed >> 20,
                growthKiB);
    EXPECT_LT(growthKiB, 64 * 1024);
  }
}

}  // namespace

}  // namespace foundry::streaming_test
